#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

namespace qarlin::tools {

// Writes a week of realistic listing files, one per channel of the catalog: weekday headers,
// 40–50 rows a day (some with seconds, some after midnight, a few plain notes) and the week's
// Monday as "YYYY/M/D" on the first line of "01.txt".
class SampleWeekWriter final {
public:
    enum class Encoding { Utf8, Gb18030 };

    explicit SampleWeekWriter(QDate monday, std::uint32_t seed = 20110411, Encoding encoding = Encoding::Utf8);

    // The listing text of one channel (its index in catalog order).
    QString listingText(int channelIndex) const;
    QByteArray encoded(const QString& text) const;

    // Writes every channel's file into `folder` (created when missing). False on any write error.
    bool writeAll(const QString& folder, QString* error = nullptr) const;

private:
    QDate m_monday;
    std::uint32_t m_seed;
    Encoding m_encoding;
};

} // namespace qarlin::tools
