/*
 * Turns a service's signals into a list of strings and lets a test wait for one of them. Queued
 * connections bring each signal to add, which appends it and ends a running wait once its
 * condition holds. The list is never cleared, so an earlier event satisfies a later wait at once.
 */
#include "support/UpdateReports.h"

#include "core/update/UpdateService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace qarlin::test {

UpdateReports::UpdateReports(const UpdateService& service) {
    connect(
        &service, &UpdateService::statusText, this, [this](const QString& text) { add(u"status:"_s + text); },
        Qt::QueuedConnection);
    connect(
        &service, &UpdateService::downloadDone, this, [this](bool ok) { add(ok ? u"download:1"_s : u"download:0"_s); },
        Qt::QueuedConnection);
    connect(
        &service, &UpdateService::reloadDone, this, [this](bool ok) { add(ok ? u"reload:1"_s : u"reload:0"_s); },
        Qt::QueuedConnection);
}

QStringList UpdateReports::events() {
    // Delivers only this object's queued calls; other events stay pending.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return m_events;
}

bool UpdateReports::waitFor(const QString& event, std::chrono::milliseconds limit) {
    return waitUntil([&] { return m_events.contains(event); }, limit);
}

int UpdateReports::waitForEnd(const QString& stage, std::chrono::milliseconds limit) {
    const QString ok = stage + u":1"_s;
    const QString failed = stage + u":0"_s;
    if (!waitUntil([&] { return m_events.contains(ok) || m_events.contains(failed); }, limit))
        return -1;
    // Success wins if both ends of the stage were recorded.
    return m_events.contains(ok) ? 1 : 0;
}

bool UpdateReports::waitUntil(const std::function<bool()>& arrived, std::chrono::milliseconds limit) {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (arrived())
        return true;
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    // Set before the loop runs, since add reads both. Waits must not nest: an inner one would
    // clear these, leaving the outer to run to its limit.
    m_arrived = &arrived;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    m_arrived = nullptr;
    // Asked again, because the timer may have ended the loop.
    return arrived();
}

void UpdateReports::add(const QString& event) {
    m_events << event;
    if (m_loop != nullptr && (*m_arrived)())
        m_loop->quit();
}

} // namespace qarlin::test
