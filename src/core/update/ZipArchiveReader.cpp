/*
 * Reads a zip through minizip, describing or extracting one member per call. What lasts between
 * calls lives in State: open fills it, entry and extract close whatever member is still open and
 * then work from the description that State::describe caches, and close or the destructor releases
 * the handle. open, entry, extract and close pass each result through remember, early returns
 * included, so a new return path must do the same.
 */
#include "core/update/ZipArchiveReader.h"

#include "core/update/ArchiveLastResult.h"
#include "core/update/ArchiveReaderState.h"
#include "core/update/MemberData.h"
#include "core/update/OutputPath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace qarlin {

using zip::remember;

ZipArchiveReader::ZipArchiveReader(QTimeZone zone) : m_state(std::make_unique<State>()) {
    m_state->zone = std::move(zone);
}

// The handle is closed in the body because m_state, with the bytes the handle may be reading from,
// is destroyed only afterwards.
ZipArchiveReader::~ZipArchiveReader() {
    if (isOpen()) {
        m_state->closeMember();
        unzClose(m_state->archive);
    }
}

int ZipArchiveReader::systemError() const {
    return m_state->systemError;
}

bool ZipArchiveReader::isOpen() const {
    return m_state->archive != nullptr;
}

ArchiveResult ZipArchiveReader::open(const QString& path, const QByteArray& password) {
    if (isOpen())
        return remember(archiveAlreadyOpen);
    if (path.isEmpty())
        return remember(archiveNoFile);
    // A null result is no failure: minizip then opens the path itself. Otherwise it reads through
    // the functions that the bytes supply.
    std::unique_ptr<zip::MemoryArchive> bytes = zip::MemoryArchive::read(path, ArchiveReader::maxBytesReadWhole);
    zlib_filefunc64_def functions{};
    if (bytes != nullptr)
        functions = bytes->functions();
    const QByteArray name = QFile::encodeName(path);
    unzFile archive = bytes != nullptr ? unzOpen2_64(name.constData(), &functions) : unzOpen64(name.constData());
    if (archive == nullptr)
        return remember(archiveNoFile);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        return remember(archiveNoFile);
    }
    State& state = *m_state;
    state.archive = archive;
    // The bytes must outlive the handle opened on them, so State owns both and close resets them
    // only after unzClose.
    state.bytes = std::move(bytes);
    // Indices are int, so the count is clamped: an archive claiming 3000000000 entries gets a
    // memberCount of 2147483647.
    state.memberCount = static_cast<int>(std::min<ZPOS64_T>(global.number_entry, INT_MAX));
    state.currentIndex = -1;
    state.cachedIndex = -1;
    state.password = password;
    state.extractions = 0;
    state.bytesWritten = 0;
    state.declaredBytes = State::unknownSize;
    if (state.memberCount <= ArchiveReader::maxMembers)
        state.findOverlaps();
    else
        state.overlapping.clear(); // over the budget: nothing is extracted anyway
    return remember(archiveOk);
}

ArchiveResult ZipArchiveReader::entry(int index, ArchiveEntry& entry) {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    // Index -1 asks about the archive itself: for 12 members entry.index comes back as 12 and the
    // other fields keep their defaults.
    if (index == -1) {
        entry = ArchiveEntry();
        entry.index = state.memberCount;
        return remember(archiveOk);
    }
    if (index < 0 || index >= state.memberCount)
        return remember(archiveArguments);
    if (const ArchiveResult described = state.describe(index); described != archiveOk)
        return remember(described);
    entry = state.cachedEntry;
    return remember(archiveOk);
}

std::uint64_t ZipArchiveReader::declaredBytes() const {
    return isOpen() ? m_state->declaredBytes : 0;
}

ArchiveResult ZipArchiveReader::extract(int index, const QString& baseFolder, const QString& outputName) {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    // Cleared once the reader is known to be open, so the number read after an extraction belongs
    // to that extraction.
    state.systemError = 0;
    if (index < 0 || index >= state.memberCount)
        return remember(archiveArguments);
    if (const ArchiveResult described = state.describe(index); described != archiveOk)
        return remember(described);
    const bool folderMember = (state.cachedEntry.attributes & attributeDirectory) != 0;
    const zip::OutputPlan plan = zip::prepareOutput(baseFolder, outputName, folderMember);
    if (plan.fileName.isEmpty())
        return remember(plan.result);
    // Charged before the data is opened or the output file created, so a refused member reaches
    // neither step. A later failure does not give the charge back here.
    if (const ArchiveResult charged = state.chargeBudget(index); charged != archiveOk)
        return remember(charged);

    const zip::MemberInfo& info = state.cachedInfo;
    zip::RawMemberStream raw(state.archive, info.compressedSize);
    if (const ArchiveResult opened = state.openMemberData(raw); opened != archiveOk) {
        state.closeMember();
        return remember(opened);
    }
    // Comes after openMemberData, so a member whose data cannot be opened never gets as far as
    // creating its file.
    zip::FileDescriptor file = zip::createOutputFile(baseFolder, plan);
    if (!file.valid()) {
        // Copied before closeMember, whose own calls could overwrite errno.
        state.systemError = errno;
        state.closeMember();
        return remember(archiveNoFile);
    }
    const ArchiveResult written = state.writeMember(raw, file.get());
    file.reset();
    state.closeMember();
    return remember(written);
}

ArchiveResult ZipArchiveReader::close() {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    unzClose(state.archive);
    state.archive = nullptr;
    state.bytes.reset();
    state.memberCount = 0;
    state.currentIndex = -1;
    state.cachedIndex = -1;
    state.password.fill('\0');
    state.password.clear();
    state.outputBuffer = {};
    state.inputBuffer = {};
    return remember(archiveOk);
}

} // namespace qarlin
