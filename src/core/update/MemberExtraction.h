#pragma once

#include "core/update/ArchiveReader.h"

#include <QString>
#include <QTimeZone>

namespace qarlin {

// Writes the wanted members of a week's archive under the reader's base folder, each under its
// bare name (the part after its last "/"; top-level members, folder entries and the names the
// week's details side file reserves are skipped).
// The members are shared out among a few readers of the same archive working at once: files are
// created faster from several threads, and one member is inflated while another is written.
// That happens only where the outcome cannot depend on the order: no two members land on one
// name, and the members declare no more bytes together than one reader's budget (no extraction
// writes more than its member declares), so the readers together never pass it. Otherwise the
// one reader writes them in order.
class MemberExtraction final {
public:
    // Readers at most, the given one included.
    static constexpr int maxReaders = 3;
    // Fewer wanted members than this are written in order.
    static constexpr int leastSharedMembers = 24;

    // `archive` is open on the file `path` with its base folder set; further readers open the
    // same file with times read in `zone`.
    MemberExtraction(ArchiveReader& archive, QString path, QTimeZone zone);

    // True when every wanted member came out whole; once one does not, no further member is
    // begun.
    bool extractAll();

    // The first member that did not come out whole.
    struct Failure {
        ArchiveResult result = archiveOk;
        QString member;      // its bare name; empty when the archive's directory failed
        int systemError = 0; // when its file could not be created or written
    };
    const Failure& failure() const { return m_failure; }

private:
    ArchiveReader& m_archive;
    QString m_path;
    QTimeZone m_zone;
    Failure m_failure;
};

} // namespace qarlin
