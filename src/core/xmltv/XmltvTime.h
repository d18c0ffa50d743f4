#pragma once

#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace qarlin {

// XMLTV's times: "YYYYMMDDhhmmss +hhmm" (seconds, minutes and hours may be left off from the
// right; no offset means UTC). Years outside 1970–2100 are refused as absurd.
class XmltvTime final {
public:
    static constexpr int firstYear = 1970;
    static constexpr int lastYear = 2100;

    // The instant in seconds since 1970; nothing for a text that is no such time.
    static std::optional<std::int64_t> parse(QStringView text);
    // "YYYYMMDDhhmmss +hhmm" of the instant as the zone's local time with its offset there.
    static QString format(std::int64_t instant, const QTimeZone& zone);
};

} // namespace qarlin
