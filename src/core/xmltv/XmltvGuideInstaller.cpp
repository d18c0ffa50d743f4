/*
 * Turns a guide file into installed weeks in a fixed order: load the user's mapping, read the
 * guide, refuse it when nothing maps, then install. Each step returns early with its error text,
 * so ok is set only after the last one succeeds.
 */
#include "core/xmltv/XmltvGuideInstaller.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"
#include "core/xmltv/ChannelMapper.h"

using namespace Qt::StringLiterals;

namespace qarlin {

XmltvGuideInstaller::XmltvGuideInstaller(const ScheduleStore& store, QString mapFile)
    : m_store(store), m_mapFile(std::move(mapFile)) {}

GuideInstaller::Result XmltvGuideInstaller::install(const QString& guideFile, const QString& source) {
    Result result;
    const ChannelCatalog catalog;
    ChannelMapper mapper(catalog);
    if (!mapper.loadUserFile(m_mapFile, &result.error))
        return result;
    XmltvImport import(catalog, mapper, m_store.clock().timeZone());
    if (!import.readFile(guideFile)) {
        result.error = u"cannot import "_s + source + u": "_s + import.errorText() + u"; nothing was installed"_s;
        return result;
    }
    // Taken before the mapping check and the install, so report() describes this guide even if
    // either fails; a failure above leaves the previous report in place.
    m_report = import.report();
    if (!import.anyMapped()) {
        result.error = u"no channel of "_s + source +
                       u" maps to a catalog channel; nothing was installed (map them in "_s + m_mapFile + u')';
        return result;
    }
    if (!import.install(m_store, source, m_store.clock().nowMs() / 1000)) {
        result.error = import.errorText();
        return result;
    }
    result.ok = true;
    result.weeks = m_report.weeks;
    return result;
}

} // namespace qarlin
