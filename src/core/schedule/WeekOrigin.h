#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qarlin {

// Where an imported week came from, kept beside its listing files in programs/<week key>/: the
// zone its local times were written in (an XMLTV guide's times are absolute, a listing file's
// are not, so the same week read in another zone is hours off), the source it was imported from
// and when. Weeks unpacked from an archive have none. Nothing that reads listing files looks at
// it: the loader opens the channels' files by name.
struct WeekOrigin {
    static inline constexpr char16_t fileName[] = u"origin.ini";

    QString zone;                // IANA name, e.g. "Asia/Shanghai"
    QString source;              // the guide's address or file, as the import was given it
    std::int64_t importedAt = 0; // epoch seconds

    // The origin kept in `weekFolder`, when it holds a readable one with a zone.
    static std::optional<WeekOrigin> read(const QString& weekFolder);
    // Writes it into `weekFolder`; false with `error` set.
    bool write(const QString& weekFolder, QString* error = nullptr) const;
};

} // namespace qarlin
