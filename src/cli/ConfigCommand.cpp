/*
 * Lists, shows and changes settings, driven by one table that gives each key its reader and its
 * refusal sentence. runConfig() checks the form of the call, then the key, then the value, and
 * writes only when all three pass. A get and a successful set both end in show(), so after a set
 * the user sees the value and source that Settings reports, not an echo of the typed text.
 */
#include "cli/ConfigCommand.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/Session.h"
#include "core/platform/Settings.h"

#include <QJsonObject>

#include <optional>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// One setting the command knows: how its value in use is read, and the sentence that refuses a
// value Settings::accepted refuses (the window's settings dialog makes the same check).
struct SettingKey {
    // Both the word the user types and the key handed to Settings for checking, writing and
    // finding the source.
    QString name;
    // Gives the value in use as text, whatever type Settings returns for it.
    QString (*read)(const Settings&) = nullptr;
    // Receives the value after trimming, so the sentence quotes it without outer spaces.
    QString (*refusal)(const QString& value) = nullptr;
};

// Built once, on first use, and kept until the program ends, so pointers to its entries stay
// valid. The refusal sentences are translated when a lambda runs, not when the table is built. The
// order here is the order of the text listing and of the names in the unknown-setting error.
const std::vector<SettingKey>& settingKeys() {
    static const std::vector<SettingKey> keys{
        SettingKey{
            .name = Settings::scheduleArchiveUrlKey,
            .read = [](const Settings& settings) { return settings.scheduleArchiveUrl(); },
            .refusal =
                [](const QString& value) {
                    return CliText::tr("ScheduleArchiveUrl wants an http:// or https:// address with a host, "
                                       "not \"%1\".")
                        .arg(value);
                },
        },
        SettingKey{
            .name = Settings::carrierProxyKey,
            .read = [](const Settings& settings) { return settings.carrierProxy(); },
            .refusal =
                [](const QString& value) {
                    return CliText::tr("CarrierProxy wants nothing (no proxy), HOST[:PORT] or a proxy address "
                                       "such as http://10.0.0.172:80, not \"%1\".")
                        .arg(value);
                },
        },
        SettingKey{
            .name = Settings::timeZoneKey,
            .read = [](const Settings& settings) { return QString::fromUtf8(settings.timeZone().id()); },
            .refusal =
                [](const QString& value) {
                    return CliText::tr("TimeZone wants an IANA time zone name such as Asia/Shanghai (or "
                                       "nothing for the system's zone), not \"%1\".")
                        .arg(value);
                },
        },
        SettingKey{
            .name = Settings::reminderLeadMinutesKey,
            .read = [](const Settings& settings) { return QString::number(settings.reminderLeadMinutes()); },
            .refusal =
                [](const QString& value) {
                    // The limit is turned into text so that both markers are filled by one arg()
                    // call; a "%1" inside the refused value is then left as typed.
                    return CliText::tr("ReminderLeadMinutes wants a whole number of minutes from 0 to %1, not "
                                       "\"%2\".")
                        .arg(QString::number(Settings::maxReminderLeadMinutes), value);
                },
        },
        SettingKey{
            .name = Settings::xmltvSourceKey,
            .read = [](const Settings& settings) { return settings.xmltvSource(); },
            .refusal =
                [](const QString& value) {
                    return CliText::tr("XmltvSource wants an http:// or https:// address of an XMLTV guide, a guide "
                                       "file that can be read, or nothing for the schedule archive, not \"%1\".")
                        .arg(value);
                },
        },
        SettingKey{
            .name = Settings::xmltvChannelMapKey,
            .read = [](const Settings& settings) { return settings.xmltvChannelMap(); },
            .refusal =
                [](const QString& value) {
                    return CliText::tr("XmltvChannelMap wants a channel mapping file that can be read, or nothing "
                                       "for %1, not \"%2\".")
                        .arg(Settings::defaultXmltvChannelMap(), value);
                },
        },
    };
    return keys;
}

// Letter case counts. Returns nullptr for a name that is not in the table.
const SettingKey* findKey(const QString& name) {
    for (const SettingKey& key : settingKeys())
        if (key.name == name)
            return &key;
    return nullptr;
}

// Words for the JSON output, left untranslated so that they are the same in each language;
// valueLine() has the translated wording.
QString sourceName(Settings::Source source) {
    switch (source) {
    case Settings::Source::File:
        return u"file"_s;
    case Settings::Source::Environment:
        return u"environment"_s;
    case Settings::Source::Default:
        break;
    }
    return u"default"_s;
}

// "KEY = VALUE (from …)", one line for people.
QString valueLine(const QString& key, const QString& value, Settings::Source source) {
    // Key and value go in through one arg() call, which fills both markers in a single pass, so a
    // percent sign in an address is not taken for a marker.
    switch (source) {
    case Settings::Source::File:
        return CliText::tr("%1 = %2 (from the settings file)").arg(key, value);
    case Settings::Source::Environment:
        // The sentence names http_proxy outright, so it fits only as long as a setting's
        // environment source is that variable.
        return CliText::tr("%1 = %2 (from the environment, http_proxy)").arg(key, value);
    case Settings::Source::Default:
        break;
    }
    return CliText::tr("%1 = %2 (default)").arg(key, value);
}

// The value is a JSON string for each setting, numbers included: a lead of 15 minutes appears as
// "15".
QJsonObject valueJson(const Settings& settings, const SettingKey& key) {
    return QJsonObject{{u"value"_s, key.read(settings)}, {u"source"_s, sourceName(settings.source(key.name))}};
}

void show(Session& session, const SettingKey& key) {
    const Settings& settings = session.settings();
    if (session.console().json()) {
        // One flat object: key and file are added beside value and source, while showAll() nests
        // the settings under "values".
        QJsonObject object = valueJson(settings, key);
        object.insert(u"key"_s, key.name);
        object.insert(u"file"_s, settings.filePath());
        session.console().document(object);
    } else {
        session.console().line(valueLine(key.name, key.read(settings), settings.source(key.name)));
    }
}

void showAll(Session& session) {
    const Settings& settings = session.settings();
    if (session.console().json()) {
        QJsonObject values;
        for (const SettingKey& key : settingKeys())
            values.insert(key.name, valueJson(settings, key));
        session.console().document(QJsonObject{{u"file"_s, settings.filePath()}, {u"values"_s, values}});
        // Returns here so that no text lines follow the JSON document.
        return;
    }
    session.console().line(CliText::tr("Settings file: %1").arg(settings.filePath()));
    for (const SettingKey& key : settingKeys())
        session.console().line(valueLine(key.name, key.read(settings), settings.source(key.name)));
}

int runConfig(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    const QStringList& arguments = commandLine.arguments();
    if (arguments.isEmpty()) {
        showAll(session);
        return exitOk;
    }
    const QString& action = arguments.at(0);
    // The count includes the action word, and 0 marks an unknown action. The parser lets through
    // anything from 0 to 3 arguments, so "config get" without a key and "config get KEY VALUE" are
    // refused here.
    const qsizetype wanted = action == u"get" ? 2 : action == u"set" ? 3 : 0;
    if (wanted == 0 || arguments.size() != wanted) {
        console.error(CliText::tr("usage: qarlin-cli config [get KEY | set KEY VALUE]"));
        return exitUsage;
    }
    // Looked up for get and set alike, so an unknown name is refused before its value is
    // considered.
    const SettingKey* key = findKey(arguments.at(1));
    if (key == nullptr) {
        QStringList names;
        for (const SettingKey& known : settingKeys())
            names.append(known.name);
        console.error(
            CliText::tr("there is no setting \"%1\"; the settings are %2.").arg(arguments.at(1), names.join(u", "_s)));
        return exitUsage;
    }
    if (action == u"set") {
        const QString value = arguments.at(2).trimmed();
        // The test is whether an answer is present, not whether the text is empty: an accepted
        // empty value is written like any other. What gets written is the text returned here, not
        // the one typed.
        const std::optional<QString> accepted = Settings::accepted(key->name, value);
        if (!accepted) {
            console.error(key->refusal(value));
            return exitUsage;
        }
        // The arguments were valid at this point, so a failed write gives the status for a failed
        // operation instead of the one for a usage error.
        if (!session.settings().write(key->name, *accepted)) {
            console.error(CliText::tr("could not write %1; the settings were left as they were.")
                              .arg(session.settings().filePath()));
            return exitFailed;
        }
    }
    // Reads the settings again, after the write in the case of set.
    show(session, *key);
    return exitOk;
}

} // namespace

// The limit of three arguments is "set KEY VALUE"; runConfig() checks the exact forms. writesData
// stays null because set changes the settings file, not the store or the bookings. The command is
// therefore not refused while the session's zone is only the UTC fallback, and TimeZone can be set
// in just that state.
Command configCommand() {
    return Command{
        .name = u"config"_s,
        .synopsis = u"config [get KEY | set KEY VALUE]"_s,
        .summary = CliText::tr("List the settings ScheduleArchiveUrl, CarrierProxy, TimeZone, ReminderLeadMinutes, "
                               "XmltvSource and XmltvChannelMap with where each comes from, show one, or check one and "
                               "write it into the settings file."),
        .options = {},
        .minArguments = 0,
        .maxArguments = 3,
        .runningClock = false,
        .run = runConfig,
    };
}

} // namespace qarlin::cli
