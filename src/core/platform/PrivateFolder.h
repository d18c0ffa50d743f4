#pragma once

#include <QString>

namespace qarlin {

// A folder only this user can enter, such as the data folder's tmp/, where downloads are written
// before they are installed.
class PrivateFolder final {
public:
    // Makes `path` a real folder of this user with mode 0700: created when missing, a symbolic
    // link in its place removed (its target is left alone) and replaced by the folder, an own
    // folder's group and other rights taken away. Anything else there (a file, another user's
    // folder) is refused: false with a sentence in `error`. The folder above must exist.
    static bool ensure(const QString& path, QString* error);
};

} // namespace qarlin
