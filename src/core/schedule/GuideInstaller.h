#pragma once

#include <QString>
#include <QStringList>

namespace qarlin {

// Turns one guide file (a listings source's download, or its local file) into weeks of the
// store. The update workflow calls it on its worker, inside its install guard, in place of
// unpacking an archive.
class GuideInstaller {
public:
    struct Result {
        bool ok = false;
        QStringList weeks; // the week keys installed, in order
        QString error;     // when not ok: what failed, a sentence without its full stop
    };

    virtual ~GuideInstaller() = default;
    // `source` is what the user configured (the address or the file), for the week's origin.
    virtual Result install(const QString& guideFile, const QString& source) = 0;
};

} // namespace qarlin
