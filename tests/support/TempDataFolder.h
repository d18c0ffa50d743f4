#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qarlin::test {

// A fresh data folder for one test, removed with everything in it afterwards.
class TempDataFolder final {
public:
    TempDataFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes `bytes` to `relative`, creating the folders on the way; returns the full path.
    QString write(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path);

} // namespace qarlin::test
