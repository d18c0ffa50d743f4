/*
 * Builds a controlled environment for qarlin-cli, runs it as a child process and gathers what it
 * printed. Both ways to run go through prepare(), so a run awaited to its end and one left going
 * see the same variables, program and child setup. The two temporary folders belong to the runner
 * and not to a run, so successive runs of one runner share settings and runtime state.
 */
#include "CliRunner.h"

#include "support/TestPaths.h"

#include <QJsonParseError>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace qarlin::test {

// Only one final line break is dropped, so "a\n\n" gives "a" and an empty line. Empty output gives
// no lines, where split() would give one empty string.
QStringList CliRun::outLines() const {
    QString text = outText();
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QJsonDocument CliRun::json() const {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

CliRunner::CliRunner() = default;

QString CliRunner::program() {
    return binaryDir() + u"/src/cli/qarlin-cli"_s;
}

// Order matters: the inherited variables are cleaned first, then the runner's own are set, then
// those of setVariable() in the order they were added, so the last one wins.
void CliRunner::prepare(QProcess& process) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QARLIN_DATA_DIR"_s);
    environment.remove(u"QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL"_s);
    for (const QString& proxy :
         {u"http_proxy"_s, u"https_proxy"_s, u"HTTP_PROXY"_s, u"HTTPS_PROXY"_s, u"ALL_PROXY"_s, u"all_proxy"_s})
        environment.remove(proxy);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder());
    // A bus address that leads nowhere: no desktop notification pops up, none is autolaunched.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + runtimeFolder() + u"/no-bus"_s);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, m_config.path());
    for (const auto& [name, value] : m_variables) {
        // Null and empty differ: an empty string that is not null leaves the variable set to
        // nothing.
        if (value.isNull())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    process.setProgram(m_program.isEmpty() ? program() : m_program);
    if (m_childSetup)
        process.setChildProcessModifier(m_childSetup);
}

CliRun CliRunner::run(const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    prepare(process);
    process.setArguments(arguments);
    process.start();
    CliRun result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    // The child sees the end of its input at once and cannot wait for a keyboard.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        // Waiting again collects the killed child, so its output up to then can still be read;
        // `finished` stays false and the exit code becomes -1.
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

std::unique_ptr<QProcess> CliRunner::start(const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    prepare(*process);
    process->setArguments(arguments);
    process->start();
    process->waitForStarted(30000);
    return process;
}

} // namespace qarlin::test
