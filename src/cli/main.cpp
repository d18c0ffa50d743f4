// qarlin-cli: the programme guide's core from a terminal. This is the composition root: it
// reads the command line, builds the session and runs one command.
#include "cli/BookedCalendar.h"
#include "cli/BookingCommands.h"
#include "cli/CliTranslation.h"
#include "cli/CommandLine.h"
#include "cli/ConfigCommand.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/ExportCommand.h"
#include "cli/FavouritesCommand.h"
#include "cli/ImportCommand.h"
#include "cli/RemindCommand.h"
#include "cli/ScheduleCommands.h"
#include "cli/Session.h"
#include "cli/UpdateCommand.h"
#include "core/platform/InstanceLock.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace qarlin::cli;

int main(int argc, char** argv) {
    qarlin::InstanceLock::provideRuntimeFolder();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QARLIN_VERSION));
    // Before the command tables: their summaries and option descriptions are translated texts.
    CliTranslation translation;
    translation.install();

    std::vector<Command> commands = scheduleCommands();
    commands.insert(commands.begin() + 2, updateCommand());
    commands.insert(commands.begin() + 3, importCommand());
    commands.insert(commands.begin() + 4, exportCommand());
    for (Command& command : bookingCommands()) {
        if (command.name == u"booked")
            addCalendarExport(command);
        commands.push_back(std::move(command));
    }
    commands.push_back(favouritesCommand());
    commands.push_back(remindCommand());
    commands.push_back(configCommand());
    CommandLine commandLine(std::move(commands));
    // --json asked for anywhere before "--" makes even a usage error a JSON document.
    const QStringList arguments = QCoreApplication::arguments();
    Console console(arguments.mid(0, arguments.indexOf(u"--"_s)).contains(u"--json"_s));

    switch (commandLine.parse(arguments)) {
    case CommandLine::Outcome::Help:
        console.line(commandLine.helpText().chopped(1));
        return console.finish(exitOk);
    case CommandLine::Outcome::Version:
        console.line(CommandLine::versionText());
        return console.finish(exitOk);
    case CommandLine::Outcome::UsageError:
        console.error(commandLine.errorText());
        return console.finish(exitUsage);
    case CommandLine::Outcome::Run:
        break;
    }

    console.setJson(commandLine.json());
    QString error;
    const std::unique_ptr<Session> session = Session::fromCommandLine(commandLine, console, &error);
    if (!session) {
        console.error(error);
        return console.finish(exitUsage);
    }
    if (!session->admitCommand(commandLine))
        return console.finish(exitFailed);
    return console.finish(commandLine.command()->run(*session, commandLine));
}
