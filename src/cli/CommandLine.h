#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qarlin::cli {

class Console;
class Session;
class CommandLine;

// One command: how it is written, what it takes, and what runs it.
struct Command {
    QString name;
    // "listings CHANNEL [--day 1-7 | --week]"
    QString synopsis;
    QString summary;
    QList<QCommandLineOption> options;
    // Positional arguments after the command name.
    int minArguments = 0;
    int maxArguments = 0;
    // With --now the clock starts at that instant and runs on, instead of standing still.
    bool runningClock = false;
    int (*run)(Session&, const CommandLine&) = nullptr;
    // Whether the command, with these arguments, writes the store or the bookings (null: never).
    // Such a run is refused while the session's zone is only the UTC fallback.
    bool (*writesData)(const CommandLine&) = nullptr;
};

// For Command::writesData: a command that always writes.
inline bool alwaysWritesData(const CommandLine&) {
    return true;
}

// The parsed command line: global options (--data-dir, --now, --tz, --json, --help,
// --version) anywhere on the line, one command, its own options and its arguments.
class CommandLine final {
public:
    enum class Outcome { Run, Help, Version, UsageError };

    explicit CommandLine(std::vector<Command> commands);
    ~CommandLine();

    Outcome parse(const QStringList& arguments);

    // The usage error of the last parse, one sentence.
    const QString& errorText() const { return m_error; }
    // The help for the command given, or the general help.
    QString helpText() const;
    static QString versionText();

    const Command* command() const { return m_command; }
    // Positional arguments after the command name.
    const QStringList& arguments() const { return m_arguments; }
    bool isSet(const QString& option) const;
    QString value(const QString& option) const;
    // Every value of a repeatable option, in the order given.
    QStringList values(const QString& option) const;

    bool json() const { return isSet(jsonOption); }
    QString dataDir() const { return value(dataDirOption); }
    QString now() const { return value(nowOption); }
    QString timeZone() const { return value(tzOption); }

    static inline const QString dataDirOption = QStringLiteral("data-dir");
    static inline const QString nowOption = QStringLiteral("now");
    static inline const QString tzOption = QStringLiteral("tz");
    static inline const QString jsonOption = QStringLiteral("json");

private:
    static QList<QCommandLineOption> globalOptions();

    std::vector<Command> m_commands;
    std::unique_ptr<QCommandLineParser> m_parser;
    const Command* m_command = nullptr;
    QStringList m_arguments;
    QString m_error;
};

} // namespace qarlin::cli
