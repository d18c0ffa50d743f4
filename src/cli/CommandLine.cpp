#include "cli/CommandLine.h"

#include "cli/CliText.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString helpOption = u"help"_s;
const QString versionOption = u"version"_s;

QString optionSynopsis(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append(name.size() == 1 ? u"-"_s + name : u"--"_s + name);
    QString text = names.join(u", "_s);
    if (!option.valueName().isEmpty())
        text += u' ' + option.valueName();
    return text;
}

QString optionTable(const QList<QCommandLineOption>& options) {
    qsizetype width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, optionSynopsis(option).size());
    QString text;
    for (const QCommandLineOption& option : options)
        text += u"  "_s + optionSynopsis(option).leftJustified(width + 2) + option.description() + u'\n';
    return text;
}

} // namespace

CommandLine::CommandLine(std::vector<Command> commands) : m_commands(std::move(commands)) {}

CommandLine::~CommandLine() = default;

QList<QCommandLineOption> CommandLine::globalOptions() {
    return {
        QCommandLineOption(dataDirOption, u"Data folder (default: $QARLIN_DATA_DIR, else ~/.local/share/Qarlin)."_s,
                           u"DIR"_s),
        QCommandLineOption(nowOption, u"Pretend it is this local time, \"YYYY-MM-DD HH:MM[:SS]\"."_s, u"TIME"_s),
        QCommandLineOption(tzOption, u"Local time zone, an IANA name such as Asia/Shanghai."_s, u"ZONE"_s),
        QCommandLineOption(jsonOption, u"Print results as JSON."_s),
        QCommandLineOption(QStringList{u"h"_s, helpOption}, u"Show this help."_s),
        QCommandLineOption(versionOption, u"Show the version."_s),
    };
}

CommandLine::Outcome CommandLine::parse(const QStringList& arguments) {
    m_command = nullptr;
    m_arguments.clear();
    m_error.clear();

    // The command is the first word that is neither an option nor the value of a global option,
    // so global options may stand before it as well as after it.
    const QStringList valueOptions{u"--"_s + dataDirOption, u"--"_s + nowOption, u"--"_s + tzOption};
    QString word;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == u"--") {
            if (i + 1 < arguments.size())
                word = arguments.at(i + 1);
            break;
        }
        if (argument.startsWith(u'-') && argument.size() > 1) {
            if (valueOptions.contains(argument))
                ++i;
            continue;
        }
        word = argument;
        break;
    }
    for (const Command& command : m_commands)
        if (command.name == word)
            m_command = &command;

    m_parser = std::make_unique<QCommandLineParser>();
    m_parser->addOptions(globalOptions());
    if (m_command != nullptr)
        m_parser->addOptions(m_command->options);
    const bool parsed = m_parser->parse(arguments);
    if (parsed && m_parser->isSet(helpOption))
        return Outcome::Help;
    if (parsed && m_parser->isSet(versionOption))
        return Outcome::Version;
    if (word.isEmpty()) {
        m_error = u"no command given; \"qarlin-cli --help\" lists the commands."_s;
        return Outcome::UsageError;
    }
    if (m_command == nullptr) {
        QStringList names;
        for (const Command& command : m_commands)
            names.append(command.name);
        m_error = u"there is no command \""_s + word + u"\"; the commands are "_s + names.join(u", "_s) + u'.';
        return Outcome::UsageError;
    }
    if (!parsed) {
        m_error = m_parser->errorText().trimmed() + u" Usage: qarlin-cli "_s + m_command->synopsis;
        return Outcome::UsageError;
    }
    m_arguments = m_parser->positionalArguments().mid(1);
    const int count = static_cast<int>(m_arguments.size());
    if (count < m_command->minArguments || count > m_command->maxArguments) {
        m_error = (count < m_command->minArguments ? u"missing arguments"_s : u"too many arguments"_s) + u" for "_s +
                  m_command->name + u"; usage: qarlin-cli "_s + m_command->synopsis;
        return Outcome::UsageError;
    }
    return Outcome::Run;
}

bool CommandLine::isSet(const QString& option) const {
    return m_parser != nullptr && m_parser->isSet(option);
}

QString CommandLine::value(const QString& option) const {
    return m_parser != nullptr ? m_parser->value(option) : QString();
}

QString CommandLine::versionText() {
    return u"qarlin-cli "_s + QCoreApplication::applicationVersion();
}

QString CommandLine::helpText() const {
    if (m_command != nullptr) {
        QString text =
            u"Usage: qarlin-cli [global options] "_s + m_command->synopsis + u"\n\n"_s + m_command->summary + u'\n';
        if (!m_command->options.isEmpty())
            text += u"\nOptions:\n"_s + optionTable(m_command->options);
        text += u"\nGlobal options:\n"_s + optionTable(globalOptions());
        return text;
    }
    QString text = u"Usage: qarlin-cli [global options] COMMAND [arguments]\n\n"_s
                   u"The programme guide from a terminal, on the same data folder and bookings file (tv.qdx)\n"_s
                   u"as the desktop program.\n\nCommands:\n"_s;
    for (const Command& command : m_commands)
        text += u"  "_s + command.synopsis + u"\n      "_s + command.summary + u'\n';
    text += u"\nGlobal options:\n"_s + optionTable(globalOptions()) +
            u"\n\"qarlin-cli COMMAND --help\" describes one command.\n"_s
            u"Exit status: 0 success, 1 the operation failed, 2 a usage error.\n"_s;
    text += CliText::tr("With --json a run that fails prints {\"error\": SENTENCE, \"exit\": STATUS} on stdout "
                        "instead of its result.\n");
    return text;
}

} // namespace qarlin::cli
