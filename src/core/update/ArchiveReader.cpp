/*
 * Forwards archive operations to an engine obtained from the transfer module when the reader is
 * built. Without an engine the calls give fixed answers instead of failing on a null pointer. The
 * reader itself holds only the base folder and the name cleaning, and operations that return a
 * result code store it for the thread through remember.
 */
#include "core/update/ArchiveReader.h"

#include "core/update/ArchiveLastResult.h"
#include "core/update/TransferEngines.h"

using namespace Qt::StringLiterals;

namespace qarlin {

using zip::remember;

ArchiveReader::ArchiveReader(QTimeZone zone) : m_baseFolder(u"/"_s) {
    if (const TransferEngines* engines = transferEngines())
        m_engine = engines->newArchive(std::move(zone));
}

// Defined here because the header only declares ArchiveEngine, and unique_ptr needs the full type
// to delete it.
ArchiveReader::~ArchiveReader() = default;

int ArchiveReader::systemError() const {
    return m_engine ? m_engine->systemError() : 0;
}

bool ArchiveReader::isOpen() const {
    return m_engine && m_engine->isOpen();
}

QString ArchiveReader::cleanName(QString name) {
    static constexpr QStringView climbs[] = {u"\\..\\", u"\\../", u"/../", u"/..\\"};
    // Starts over after every cut, since one removal can expose another prefix. Each pass shortens
    // the name, so the loop ends. "C:\..\a/../b.txt" becomes "\..\a/../b.txt", "..\a/../b.txt",
    // "a/../b.txt" and finally "b.txt".
    for (;;) {
        if (name.size() >= 2 && name[1] == u':') {
            name.remove(0, 2);
            continue;
        }
        if (name.startsWith(u'\\') || name.startsWith(u'/')) {
            name.remove(0, 1);
            continue;
        }
        if (name.startsWith(u"..\\") || name.startsWith(u"../")) {
            name.remove(0, 3);
            continue;
        }
        bool dropped = false;
        for (const QStringView climb : climbs) {
            const qsizetype at = name.indexOf(climb);
            if (at >= 0) {
                name.remove(0, at + climb.size());
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return name;
    }
}

// Without the transfer module no archive opens: as for a file that is not there.
ArchiveResult ArchiveReader::open(const QString& path, const QByteArray& password) {
    return remember(m_engine ? m_engine->open(path, password) : archiveNoFile);
}

ArchiveResult ArchiveReader::entry(int index, ArchiveEntry& entry) {
    return remember(m_engine ? m_engine->entry(index, entry) : archiveArguments);
}

std::uint64_t ArchiveReader::declaredBytes() const {
    return m_engine ? m_engine->declaredBytes() : 0;
}

ArchiveResult ArchiveReader::setBaseFolder(const QString& folder) {
    // Member names use both separators; so does the base folder.
    m_baseFolder = folder;
    m_baseFolder.replace(u'\\', u'/');
    // "out\week" is kept as "out/week/", and an empty folder becomes "/".
    if (!m_baseFolder.endsWith(u'/'))
        m_baseFolder += u'/';
    return remember(archiveOk);
}

ArchiveResult ArchiveReader::extract(int index, const QString& outputName) {
    // The base folder goes along with each call, so changing it affects later extractions only.
    return remember(m_engine ? m_engine->extract(index, m_baseFolder, outputName) : archiveArguments);
}

ArchiveResult ArchiveReader::close() {
    return remember(m_engine ? m_engine->close() : archiveArguments);
}

} // namespace qarlin
