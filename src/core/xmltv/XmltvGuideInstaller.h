#pragma once

#include "core/schedule/GuideInstaller.h"
#include "core/xmltv/XmltvImport.h"

#include <QString>

namespace qarlin {

class ScheduleStore;

// An XMLTV listings source's guide installed as `import` installs it: channels mapped with the
// user's mapping file, every week written, then all put in place (WeekInstaller::installAll), in
// the zone of the store's clock. Made on the thread that configures the update, used on its
// worker; it keeps its own catalog, so nothing the window shows is touched.
class XmltvGuideInstaller final : public GuideInstaller {
public:
    XmltvGuideInstaller(const ScheduleStore& store, QString mapFile);

    Result install(const QString& guideFile, const QString& source) override;
    // What the last install found (fed, empty and unused channels).
    const ImportReport& report() const { return m_report; }

private:
    const ScheduleStore& m_store;
    QString m_mapFile;
    ImportReport m_report;
};

} // namespace qarlin
