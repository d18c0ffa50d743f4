#pragma once

#include <QIODevice>

namespace qarlin {

// Passes the bytes of another device through and ends the stream with a read error as soon as
// a run between two markup delimiters ('<' or '>') grows longer than the limit: an XML reader
// holds such a run (a text, a tag) whole, so this bounds its memory. Errors of the source end
// the stream the same way; sourceFailed() and runTooLong() tell which happened.
class MarkupRunGuard final : public QIODevice {
    Q_OBJECT
public:
    MarkupRunGuard(QIODevice& source, qint64 maxRun, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    bool runTooLong() const { return m_runTooLong; }
    bool sourceFailed() const { return m_sourceFailed; }
    qint64 bytesPassed() const { return m_passed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice& m_source;
    qint64 m_maxRun;
    qint64 m_run = 0;
    qint64 m_passed = 0;
    bool m_runTooLong = false;
    bool m_sourceFailed = false;
    bool m_ended = false;
};

} // namespace qarlin
