#include "CliRunner.h"

#include "support/TestPaths.h"

#include <QJsonParseError>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace qarlin::test {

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

CliRun CliRunner::run(const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QARLIN_DATA_DIR"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder());
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(environment);
    process.start(program(), arguments);
    CliRun result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace qarlin::test
