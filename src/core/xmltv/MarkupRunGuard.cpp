/*
 * Hands on a source device's bytes unchanged while counting the run since the last '<' or '>', a
 * count that carries over from one read to the next. Failure and end are remembered, so later
 * reads repeat them without touching the source.
 */
#include "core/xmltv/MarkupRunGuard.h"

namespace qarlin {

MarkupRunGuard::MarkupRunGuard(QIODevice& source, qint64 maxRun, QObject* parent)
    : QIODevice(parent), m_source(source), m_maxRun(maxRun) {
    QIODevice::open(ReadOnly | Unbuffered);
}

bool MarkupRunGuard::atEnd() const {
    return m_ended;
}

qint64 MarkupRunGuard::readData(char* data, qint64 maxSize) {
    if (m_runTooLong || m_sourceFailed || m_ended)
        return m_ended ? 0 : -1;
    const qint64 got = m_source.read(data, maxSize);
    if (got < 0) {
        m_sourceFailed = true;
        return -1;
    }
    if (got == 0) {
        // An empty read counts as the end only if the source says so.
        m_ended = m_source.atEnd();
        return 0;
    }
    // A run of exactly m_maxRun passes: with a limit of 4, "<abcd>" goes through and "<abcde>"
    // fails at the "e", withholding the whole block.
    for (qint64 i = 0; i < got; ++i) {
        if (data[i] == '<' || data[i] == '>')
            m_run = 0;
        else if (++m_run > m_maxRun) {
            m_runTooLong = true;
            return -1;
        }
    }
    m_passed += got;
    return got;
}

qint64 MarkupRunGuard::writeData(const char* data, qint64 maxSize) {
    (void)data;
    (void)maxSize;
    return -1;
}

} // namespace qarlin
