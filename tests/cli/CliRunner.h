#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qarlin::test {

// What one run of qarlin-cli left behind.
struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
    QStringList outLines() const;
    // stdout as JSON; a null document when it is not valid JSON.
    QJsonDocument json() const;
};

// Runs the built qarlin-cli as a user would, with its own runtime folder (so the instance lock
// of one test never meets another's) and without the user's QARLIN_DATA_DIR.
class CliRunner final {
public:
    CliRunner();

    static QString program();
    // The runtime folder the runs see as XDG_RUNTIME_DIR.
    QString runtimeFolder() const { return m_runtime.path(); }
    QString lockFilePath() const { return runtimeFolder() + QStringLiteral("/Qarlin.lock"); }

    // Runs to completion (killed after `timeoutMs`).
    CliRun run(const QStringList& arguments, int timeoutMs = 60000) const;

private:
    QTemporaryDir m_runtime;
};

} // namespace qarlin::test
