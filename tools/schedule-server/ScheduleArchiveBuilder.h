#pragma once

#include <QByteArray>
#include <QString>

namespace qarlin::tools {

// Packs a folder of listing files into the schedule archive with minizip's zip writer: a
// "showtime/" folder entry, then every regular file of the folder (in name order) as
// "showtime/<name>", deflated, UTF-8 names with the UTF-8 flag, the files' modification times.
class ScheduleArchiveBuilder final {
public:
    static constexpr char memberFolder[] = "showtime/";

    // Writes the archive to `archivePath`; false (with a reason) on any failure.
    static bool build(const QString& folder, const QString& archivePath, QString* error = nullptr);
    // The archive's bytes; empty on failure.
    static QByteArray buildInMemory(const QString& folder, QString* error = nullptr);
};

} // namespace qarlin::tools
