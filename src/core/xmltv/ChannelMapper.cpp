/*
 * Decides which catalog channel a guide's channel stands for. The constructor builds a table of
 * known names from the catalog and the alias list, and loadUserFile adds the user's own
 * assignments, which count only for calls to match made after it. match asks the user's ids, then
 * the user's names, then the built-in table, and reports several candidates instead of choosing
 * among them. Names are stored and looked up through normalise, while user ids are compared
 * exactly as written.
 */
#include "core/xmltv/ChannelMapper.h"

#include "core/platform/Settings.h"
#include "core/platform/TextScan.h"
#include "core/schedule/ChannelCatalog.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Names guides give the catalog channels beyond the catalog's own (which match by themselves).
// A name standing under several channels is ambiguous on purpose.
const std::pair<QStringView, QStringView> builtInAliases[] = {
    {u"CCTV1综合", u"CCTV-1"},
    {u"CCTV2财经", u"CCTV-2"},
    {u"CCTV3综艺", u"CCTV-3"},
    {u"CCTV4", u"CCTV-4（亚洲）"},
    {u"CCTV4", u"CCTV-4（美洲）"},
    {u"CCTV4", u"CCTV-4（欧洲）"},
    {u"CCTV4中文国际", u"CCTV-4（亚洲）"},
    {u"CCTV4中文国际", u"CCTV-4（美洲）"},
    {u"CCTV4中文国际", u"CCTV-4（欧洲）"},
    {u"CCTV4亚洲", u"CCTV-4（亚洲）"},
    {u"CCTV4ASIA", u"CCTV-4（亚洲）"},
    {u"CCTV4美洲", u"CCTV-4（美洲）"},
    {u"CCTV4AME", u"CCTV-4（美洲）"},
    {u"CCTV4AM", u"CCTV-4（美洲）"},
    {u"CCTV4欧洲", u"CCTV-4（欧洲）"},
    {u"CCTV4EUO", u"CCTV-4（欧洲）"},
    {u"CCTV4EU", u"CCTV-4（欧洲）"},
    {u"CCTV5体育", u"CCTV-5"},
    {u"CCTV6电影", u"CCTV-6"},
    {u"CCTV7国防军事", u"CCTV-7"},
    {u"CCTV8电视剧", u"CCTV-8"},
    {u"CCTV9纪录", u"CCTV-9"},
    {u"CCTV10科教", u"CCTV-10"},
    {u"CCTV11戏曲", u"CCTV-11"},
    {u"CCTV12社会与法", u"CCTV-12"},
    {u"CCTV13", u"CCTV-新闻"},
    {u"CCTV13新闻", u"CCTV-新闻"},
    {u"CCTV14", u"CCTV-少儿"},
    {u"CCTV14少儿", u"CCTV-少儿"},
    {u"CCTV15", u"CCTV-音乐"},
    {u"CCTV15音乐", u"CCTV-音乐"},
    {u"CGTN", u"CCTV-NEWS"},
    {u"CCTV9英语", u"CCTV-9（英）"},
    {u"北京卫视", u"北京-1"},
    {u"BTV1", u"北京-1"},
    {u"北京影视", u"北京-4"},
    {u"BTV4", u"北京-4"},
    {u"江苏卫视", u"江苏电视台"},
    {u"江西卫视", u"江西电视台"},
    {u"安徽卫视", u"安徽电视台"},
    {u"浙江卫视", u"浙江电视台"},
    {u"东南卫视", u"福建电视台"},
    {u"四川卫视", u"四川电视台"},
    {u"甘肃卫视", u"甘肃电视台"},
    {u"贵州卫视", u"贵州电视台"},
    {u"河北卫视", u"河北电视台"},
    {u"河南卫视", u"河南电视台"},
    {u"吉林卫视", u"吉林电视台"},
    {u"辽宁卫视", u"辽宁电视台"},
    {u"内蒙古卫视", u"内蒙古电视台"},
    {u"宁夏卫视", u"宁夏电视台"},
    {u"山东卫视", u"山东电视台"},
    {u"山西卫视", u"山西电视台"},
    {u"厦门卫视", u"厦门电视台"},
    {u"云南卫视", u"云南电视台"},
    {u"CETV1中国教育", u"CETV-1"},
    {u"CETV2", u"CETV-2"},
    {u"CETV3", u"CETV-3"},
};

// The longer suffix has to stand before the one it ends with: were 高清 tried first, "北京超高清" would
// be cut to "北京超" instead of "北京".
constexpr std::array<QStringView, 4> qualitySuffixes = {u"超高清", u"高清", u"hd", u"4k"};

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

ChannelMapper::ChannelMapper(const ChannelCatalog& catalog) : m_catalog(catalog) {
    catalog.forEachChannel([this](const Channel& channel) {
        addBuiltIn(channel.displayName, channel.displayName);
        // "CCTV-风云足球" is also known as "风云足球" and "央视风云足球".
        if (channel.displayName.startsWith(u"CCTV-")) {
            const QString suffix = channel.displayName.sliced(5);
            // Keeps short Latin suffixes from becoming names of their own: "CCTV-1" would
            // otherwise add a bare "1". "CCTV-新闻" passes and adds "新闻" and "央视新闻".
            if (!suffix.isEmpty() && suffix.front().unicode() >= 0x2E80) {
                addBuiltIn(suffix, channel.displayName);
                if (!suffix.startsWith(u"央视"))
                    addBuiltIn(u"央视"_s + suffix, channel.displayName);
            }
        }
    });
    for (const auto& [alias, catalogName] : builtInAliases)
        addBuiltIn(alias.toString(), catalogName.toString());
}

QString ChannelMapper::defaultUserFile() {
    return QFileInfo(Settings::defaultPath()).path() + u"/xmltv-channels.ini"_s;
}

// One key may collect several catalog names, as "CCTV4" does with its three regional channels, and
// that list is what makes a name ambiguous. The same pair added twice counts once.
void ChannelMapper::addBuiltIn(const QString& alias, const QString& catalogName) {
    QStringList& names = m_builtIn[normalise(alias)];
    if (!names.contains(catalogName))
        names.append(catalogName);
}

QString ChannelMapper::normalise(QStringView name) {
    QString text = foldedText(name);
    // "cctv1.cn", "hunan.tv": the domain of an id says nothing about the channel.
    const qsizetype dot = text.lastIndexOf(u'.');
    // Only an ending of two to four ASCII letters after the last dot is cut, and only once:
    // "cctv1.cn" becomes "cctv1", "cctv1.com.cn" becomes "cctv1.com", and "name.25" or ".tv" stays
    // whole.
    if (dot > 0 && text.size() - dot - 1 >= 2 && text.size() - dot - 1 <= 4) {
        bool letters = true;
        for (qsizetype i = dot + 1; i < text.size(); ++i)
            letters = letters && isAsciiLetter(text[i]);
        if (letters)
            text.truncate(dot);
    }
    // Dropping spaces, dashes and middle dots gives "CCTV-4" and "CCTV 4" the same key.
    QString result;
    result.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'·' || c == u'・' || c == u'‧' || c == u'•' || c == u'‐' ||
            c == u'–' || c == u'—')
            continue;
        result.append(c);
    }
    return result;
}

// Removes at most one quality suffix and never the whole name, so a channel called just "高清" keeps
// its name.
QString ChannelMapper::baseName(QStringView name) {
    const QString normalised = normalise(name);
    for (const QStringView suffix : qualitySuffixes)
        if (normalised.size() > suffix.size() && normalised.endsWith(suffix))
            return normalised.chopped(suffix.size());
    return normalised;
}

// The full name is looked up first, so a channel whose known name itself ends in a quality suffix
// is found as it stands. Only when that fails is the name tried without the suffix.
QStringList ChannelMapper::builtInCandidates(const QString& normalised) const {
    const auto found = m_builtIn.constFind(normalised);
    if (found != m_builtIn.cend())
        return *found;
    for (const QStringView suffix : qualitySuffixes) {
        if (normalised.size() > suffix.size() && normalised.endsWith(suffix)) {
            const auto stripped = m_builtIn.constFind(normalised.chopped(suffix.size()));
            if (stripped != m_builtIn.cend())
                return *stripped;
        }
    }
    return {};
}

ChannelMatch ChannelMapper::match(const QString& id, const QStringList& displayNames) const {
    ChannelMatch result;
    // An empty catalog name in the user's file means the channel is to be ignored. It still ends
    // the search, so the built-in table cannot bring the channel back.
    const auto user = [&result](ChannelMatch::Source source, const QString& catalogName) {
        result.source = source;
        result.catalogName = catalogName;
        result.ignored = catalogName.isEmpty();
        return result;
    };
    if (const auto found = m_userIds.constFind(id); found != m_userIds.cend())
        return user(ChannelMatch::Source::UserId, *found);
    for (const QString& name : displayNames)
        if (const auto found = m_userNames.constFind(normalise(name)); found != m_userNames.cend())
            return user(ChannelMatch::Source::UserName, *found);

    // Every name the channel goes by, and its id, must agree on one catalog channel.
    QStringList candidates;
    // The candidates of all names are united, not intersected: "CCTV4" beside "CCTV4欧洲" still
    // leaves three, so a precise name does not settle a vague one. Names without candidates have
    // no effect.
    QStringList names = displayNames;
    names.append(id);
    for (const QString& name : std::as_const(names))
        for (const QString& candidate : builtInCandidates(normalise(name)))
            if (!candidates.contains(candidate))
                candidates.append(candidate);
    if (candidates.isEmpty())
        return result;
    // BuiltIn is set for an ambiguous result too. catalogName is then left unset and candidates
    // holds the choices, so callers must look at both.
    result.source = ChannelMatch::Source::BuiltIn;
    if (candidates.size() == 1)
        result.catalogName = candidates.constFirst();
    else
        result.candidates = candidates;
    return result;
}

// A missing file counts as success, since the user's assignments are optional. On failure the
// message is written through `error`, which must not be null, and the lines before the bad one
// stay loaded.
bool ChannelMapper::loadUserFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = u"cannot read "_s + path + u": "_s + file.errorString();
        return false;
    }
    int lineNumber = 0;
    // A mapping file is a few hundred lines; reading it whole is fine, but it is bounded anyway.
    constexpr qint64 maxLine = 4096;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine(maxLine)).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // The first "=" splits the line, so a key cannot contain one but a value can. A line
        // without "=" gets an empty key and fails below just like one that starts with "=".
        const QString key = equals < 0 ? QString() : line.first(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.sliced(equals + 1).trimmed();
        const auto where = [&]() -> QString { return path + u" line "_s + QString::number(lineNumber) + u": "_s; };
        if (key.isEmpty()) {
            *error = where() + u"\""_s + line + u"\" is no \"XMLTV id or name = catalog channel\" line."_s;
            return false;
        }
        // An empty value is let through because match reads it as "ignore this channel". Any other
        // value must be known to the catalog, so a misspelt channel is reported here and not at
        // matching time.
        if (!value.isEmpty() && m_catalog.findChannel(value) == nullptr) {
            *error = where() + u"\""_s + value + u"\" is no catalog channel."_s;
            return false;
        }
        // The file does not say whether a key is an id or a name, so it is stored as both. A later
        // line replaces an earlier one with the same key; for names "CCTV-1" and "CCTV 1" are the
        // same key, for ids they are two.
        m_userIds.insert(key, value);
        m_userNames.insert(normalise(key), value);
    }
    return true;
}

} // namespace qarlin
