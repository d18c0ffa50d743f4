// qarlin-cli: the programme guide's core from a terminal. This is the composition root: it
// reads the command line, builds the session and runs one command.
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
#include "cli/SearchCommand.h"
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

    // Every command, in the order the help lists them.
    CommandLine commandLine({weekCommand(), parseCommand(), updateCommand(), importCommand(), exportCommand(),
                             channelsCommand(), listingsCommand(), nowCommand(), searchCommand(), bookCommand(),
                             unbookCommand(), rulesCommand(), bookedCommand(), favouritesCommand(), remindCommand(),
                             configCommand()});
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
