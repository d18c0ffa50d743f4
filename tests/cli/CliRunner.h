#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

class QProcess;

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

// Runs the built qarlin-cli as a user would, with its own runtime and settings folders, without
// the user's QARLIN_DATA_DIR, replaced built-in archive address, proxies or session bus.
class CliRunner final {
public:
    CliRunner();

    static QString program();
    // Runs this copy of qarlin-cli instead of the built one.
    void setProgram(QString path) { m_program = std::move(path); }
    // The runtime folder the runs see as XDG_RUNTIME_DIR.
    QString runtimeFolder() const { return m_runtime.path(); }
    // The Qarlin.conf the runs read and write (in their own XDG_CONFIG_HOME).
    QString settingsFile() const { return m_config.path() + QStringLiteral("/Qarlin/Qarlin.conf"); }
    // Runs `setup` in every child before it executes qarlin-cli (resource limits, say).
    void setChildSetup(std::function<void()> setup) { m_childSetup = std::move(setup); }
    // Sets (or, for a null value, removes) one variable of the runs' environment, after the
    // runner's own (LC_ALL=C.UTF-8 among them).
    void setVariable(const QString& name, const QString& value) { m_variables.append({name, value}); }

    // Runs to completion (killed after `timeoutMs`).
    CliRun run(const QStringList& arguments, int timeoutMs = 60000) const;
    // Starts a run that goes on by itself (remind); the caller reads and ends it. Killed when
    // the QProcess is destroyed.
    std::unique_ptr<QProcess> start(const QStringList& arguments) const;

private:
    void prepare(QProcess& process) const;

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    std::function<void()> m_childSetup;
    QString m_program;
    QList<std::pair<QString, QString>> m_variables;
};

} // namespace qarlin::test
