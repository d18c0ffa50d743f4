/*
 * Turns the argument list into a command, its options and its arguments, and writes the help and
 * usage sentences. parse() looks for the command word by hand first, because the Qt parser can
 * read the line only once it knows that command's own options. The accessors and helpText() report
 * what the last parse() left behind, so parse() comes first; before it, options read as unset and
 * values as empty.
 */
#include "cli/CommandLine.h"

#include "cli/CliText.h"
#include "cli/Console.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString helpOption = u"help"_s;
const QString versionOption = u"version"_s;

// One-letter names get one dash and longer ones two, followed by the value name if there is one:
// "-h, --help" or "--data-dir DIR".
QString optionSynopsis(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append(name.size() == 1 ? u"-"_s + name : u"--"_s + name);
    QString text = names.join(u", "_s);
    if (!option.valueName().isEmpty())
        text += u' ' + option.valueName();
    return text;
}

// Aligned in terminal columns, so a translated value name of wide characters keeps the
// descriptions in one column.
QString optionTable(const QList<QCommandLineOption>& options) {
    // The widest synopsis sets the column, so the options are walked twice. Among the global
    // options that is "--data-dir DIR" with 14 columns, which makes the padded width 16.
    int width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, Console::displayWidth(optionSynopsis(option)));
    QString text;
    for (const QCommandLineOption& option : options)
        text += u"  "_s + Console::padded(optionSynopsis(option), width + 2) + option.description() + u'\n';
    return text;
}

} // namespace

CommandLine::CommandLine(std::vector<Command> commands) : m_commands(std::move(commands)) {}

CommandLine::~CommandLine() = default;

QList<QCommandLineOption> CommandLine::globalOptions() {
    return {
        QCommandLineOption(dataDirOption,
                           CliText::tr("Data folder (default: $QARLIN_DATA_DIR, else ~/.local/share/Qarlin)."),
                           u"DIR"_s),
        QCommandLineOption(nowOption, CliText::tr("Pretend it is this local time, \"YYYY-MM-DD HH:MM[:SS]\"."),
                           u"TIME"_s),
        QCommandLineOption(tzOption,
                           CliText::tr("Local time zone, an IANA name such as Asia/Shanghai (default: the TimeZone "
                                       "setting, else the system's zone)."),
                           u"ZONE"_s),
        QCommandLineOption(jsonOption, CliText::tr("Print results as JSON.")),
        QCommandLineOption(QStringList{u"h"_s, helpOption}, CliText::tr("Show this help.")),
        QCommandLineOption(versionOption, CliText::tr("Show the version.")),
    };
}

CommandLine::Outcome CommandLine::parse(const QStringList& arguments) {
    // Reset first, so a parse that fails early shows no command, arguments or error of an earlier
    // one.
    m_command = nullptr;
    m_arguments.clear();
    m_error.clear();

    // The command is the first word that is neither an option nor the value of a global option,
    // so global options may stand before it as well as after it.
    const QStringList valueOptions{u"--"_s + dataDirOption, u"--"_s + nowOption, u"--"_s + tzOption};
    QString word;
    // Entry 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After "--" nothing is an option any more, so the next word is the command even if it
        // starts with a dash.
        if (argument == u"--") {
            if (i + 1 < arguments.size())
                word = arguments.at(i + 1);
            break;
        }
        // A lone "-" counts as a word. In "--tz Asia/Shanghai config" the value is skipped and the
        // scan stops at config; "--tz=Asia/Shanghai" is a single argument and needs no skip. A
        // command's own options are not in the list, so those with a separate value belong after
        // the command.
        if (argument.startsWith(u'-') && argument.size() > 1) {
            if (valueOptions.contains(argument))
                ++i;
            continue;
        }
        word = argument;
        break;
    }
    // The pointer stays valid because m_commands is not changed after construction.
    for (const Command& command : m_commands)
        if (command.name == word)
            m_command = &command;

    // Options can be added to a QCommandLineParser but not removed, so each parse starts with a
    // new one.
    m_parser = std::make_unique<QCommandLineParser>();
    m_parser->addOptions(globalOptions());
    if (m_command != nullptr)
        m_parser->addOptions(m_command->options);
    // parse() only reports failure, where process() would print the error and end the program
    // itself.
    const bool parsed = m_parser->parse(arguments);
    // Tested before the command word, so "qarlin-cli --help" works without a command. A line with
    // an unknown option does not get here and ends as a usage error.
    if (parsed && m_parser->isSet(helpOption))
        return Outcome::Help;
    if (parsed && m_parser->isSet(versionOption))
        return Outcome::Version;
    if (word.isEmpty()) {
        m_error = CliText::tr("no command given; \"qarlin-cli --help\" lists the commands.");
        return Outcome::UsageError;
    }
    // Reported ahead of the parser's own error: without a known command its options were not
    // added, and the parser would blame them instead of the misspelt command.
    if (m_command == nullptr) {
        QStringList names;
        for (const Command& command : m_commands)
            names.append(command.name);
        m_error = CliText::tr("there is no command \"%1\"; the commands are %2.").arg(word, names.join(u", "_s));
        return Outcome::UsageError;
    }
    if (!parsed) {
        // The parser's own sentence ("Unknown option 'x'."), then how the command is written.
        m_error = CliText::tr("%1 Usage: qarlin-cli %2").arg(m_parser->errorText().trimmed(), m_command->synopsis);
        return Outcome::UsageError;
    }
    // The first positional argument is the command name itself. "config set KEY VALUE" leaves
    // three arguments, and that number is held against the command's limits.
    m_arguments = m_parser->positionalArguments().mid(1);
    const int count = static_cast<int>(m_arguments.size());
    if (count < m_command->minArguments || count > m_command->maxArguments) {
        m_error = (count < m_command->minArguments ? CliText::tr("missing arguments for %1; usage: qarlin-cli %2")
                                                   : CliText::tr("too many arguments for %1; usage: qarlin-cli %2"))
                      .arg(m_command->name, m_command->synopsis);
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

QStringList CommandLine::values(const QString& option) const {
    return m_parser != nullptr ? m_parser->values(option) : QStringList();
}

QString CommandLine::versionText() {
    return u"qarlin-cli "_s + QCoreApplication::applicationVersion();
}

// An unknown command leaves m_command null, so "--help" beside a misspelt name prints the general
// help.
QString CommandLine::helpText() const {
    if (m_command != nullptr) {
        QString text = CliText::tr("Usage: qarlin-cli [global options] %1").arg(m_command->synopsis) + u"\n\n"_s +
                       m_command->summary + u'\n';
        if (!m_command->options.isEmpty())
            text += u'\n' + CliText::tr("Options:") + u'\n' + optionTable(m_command->options);
        text += u'\n' + CliText::tr("Global options:") + u'\n' + optionTable(globalOptions());
        return text;
    }
    QString text = CliText::tr("Usage: qarlin-cli [global options] COMMAND [arguments]") + u"\n\n"_s +
                   CliText::tr("The programme guide from a terminal, on the same data folder and bookings file "
                               "(tv.qdx)\nas the desktop program.") +
                   u"\n\n"_s + CliText::tr("Commands:") + u'\n';
    for (const Command& command : m_commands)
        text += u"  "_s + command.synopsis + u"\n      "_s + command.summary + u'\n';
    text += u'\n' + CliText::tr("Global options:") + u'\n' + optionTable(globalOptions()) + u'\n' +
            CliText::tr("\"qarlin-cli COMMAND --help\" describes one command.") + u'\n' +
            CliText::tr("Exit status: 0 success, 1 the operation failed, 2 a usage error.") + u'\n';
    text += CliText::tr("With --json a run that fails prints {\"error\": SENTENCE, \"exit\": STATUS} on stdout "
                        "instead of its result.") +
            u'\n';
    return text;
}

} // namespace qarlin::cli
