#pragma once

#include <QString>

namespace qarlin {

// The folder that holds programs/, tmp/ and "tv.qdx" (the place the listings and bookings live).
class DataFolder final {
public:
    // QARLIN_DATA_DIR when set, else $XDG_DATA_HOME/Qarlin (~/.local/share/Qarlin).
    static QString defaultPath();
    // An explicit folder (from --data-dir) wins over the default.
    static QString resolve(const QString& explicitPath);
};

} // namespace qarlin
