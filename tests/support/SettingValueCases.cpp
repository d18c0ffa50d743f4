/*
 * Holds one table of setting values with the expected verdict and stored text, and turns its
 * fixture names into real paths. A test passes both the value and the stored text through typed,
 * so a file setting is compared as an absolute path.
 */
#include "support/SettingValueCases.h"

#include "support/TestPaths.h"

using namespace Qt::StringLiterals;

namespace qarlin::test {

const std::vector<SettingValueCase>& settingValueCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Refused rows leave the stored text empty, but so do accepted ones such as ProxyNone:
    // look at the accepted flag first. ReminderLeadMinutes is tried on both sides of its limit, 60
    // taken and 61 refused.
    static const std::vector<SettingValueCase> cases{
        {"ArchiveAddress", u"ScheduleArchiveUrl"_s, u" https://tv.example/showtime.zip "_s, true,
         u"https://tv.example/showtime.zip"_s},
        {"ArchiveNotHttp", u"ScheduleArchiveUrl"_s, u"ftp://tv.example/showtime.zip"_s, false, {}},
        {"ProxyHostAndPort", u"CarrierProxy"_s, u"10.0.0.172:80"_s, true, u"10.0.0.172:80"_s},
        {"ProxyNone", u"CarrierProxy"_s, u""_s, true, u""_s},
        {"ProxyWithPath", u"CarrierProxy"_s, u"10.0.0.172:80/path"_s, false, {}},
        {"ZoneName", u"TimeZone"_s, u"Asia/Shanghai"_s, true, u"Asia/Shanghai"_s},
        {"ZoneUnknown", u"TimeZone"_s, u"Asia/Atlantis"_s, false, {}},
        {"ZoneOffsetIsNoName", u"TimeZone"_s, u"UTC+08:00"_s, false, {}},
        {"LeadAnHour", u"ReminderLeadMinutes"_s, u"60"_s, true, u"60"_s},
        {"LeadOverAnHour", u"ReminderLeadMinutes"_s, u"61"_s, false, {}},
        {"GuideAddress", u"XmltvSource"_s, u"https://epg.example/guide.xml.gz"_s, true,
         u"https://epg.example/guide.xml.gz"_s},
        {"GuideFile", u"XmltvSource"_s, u"xmltv/small-guide.xml"_s, true, u"xmltv/small-guide.xml"_s},
        {"GuideMissingFile", u"XmltvSource"_s, u"xmltv/no-such-guide.xml"_s, false, {}},
        {"GuideFolder", u"XmltvSource"_s, u"xmltv"_s, false, {}},
        {"GuideOtherScheme", u"XmltvSource"_s, u"ftp://epg.example/guide.xml"_s, false, {}},
        {"GuideNoneIsTheArchive", u"XmltvSource"_s, u""_s, true, u""_s},
        {"MapFile", u"XmltvChannelMap"_s, u"xmltv/small-guide.xml"_s, true, u"xmltv/small-guide.xml"_s},
        {"MapMissingFile", u"XmltvChannelMap"_s, u"xmltv/no-such-map.ini"_s, false, {}},
    };
    return cases;
}

QString typed(const QString& text) {
    // The prefix has no slash, so that the bare folder "xmltv" of GuideFolder is mapped too.
    return text.startsWith(u"xmltv"_s) ? fixturePath(text) : text;
}

} // namespace qarlin::test
