#include "core/booking/BookingsFile.h"

#include "core/platform/ReplaceFile.h"
#include "core/platform/TextScan.h"

#include <QFile>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace qarlin {

namespace {

// Whitespace-only text is dropped between elements but kept as the whole content of one (a rule
// name of blanks survives). Line ends are kept as written: the writer puts a carriage return
// into text as it is, and reading must give it back unchanged. Parsing as a fragment keeps text
// and extra elements beside the root visible, so such documents can be refused.
constexpr unsigned parseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment) & ~pugi::parse_eol;

// Checked in pieces, so a large file costs no text copy of its own size. A piece never ends
// inside a sequence: each is decoded on its own, and a sequence cut off at the end is an error.
bool isValidUtf8(QByteArrayView bytes) {
    constexpr qsizetype piece = 64 * 1024;
    QString buffer(piece + 8, Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(at + piece, bytes.size());
        for (int back = 0;
             back < 3 && end < bytes.size() && end > at + 1 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        decoder.appendToBuffer(buffer.data(), bytes.sliced(at, end - at));
        if (decoder.hasError())
            return false;
        at = end;
    }
    return true;
}

// Strict UTF-8 to QString; nothing when the bytes are not valid UTF-8.
std::optional<QString> decode(const char* text) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString result = decoder.decode(QByteArrayView(text));
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

// The text content of an element: all text and CDATA below it, in document order. Walks the
// subtree without recursion, so deep nesting costs no stack.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != element && !node.next_sibling())
            node = node.parent();
        if (!node || node == element)
            break;
        node = node.next_sibling();
    }
    return text;
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

using StoredBooking = BookingsFile::StoredBooking;

using ReadProblem = BookingsFile::ReadProblem;

// Parses `document` into `doc`; its root element "tv", or a null node when the document is not
// one valid bookings document (then `why`, when given, says what is wrong).
pugi::xml_node parseRoot(const QByteArray& document, pugi::xml_document& doc, ReadProblem* why = nullptr) {
    const auto refuse = [&](ReadProblem::Kind kind, qint64 offset = -1, bool truncated = false) {
        if (why != nullptr)
            *why = ReadProblem{kind, offset, document.size(), truncated, {}};
        return pugi::xml_node();
    };
    const pugi::xml_parse_result parsed = doc.load_buffer(
        document.constData(), static_cast<std::size_t>(document.size()), parseOptions, pugi::encoding_auto);
    if (!parsed) {
        // The parser names where the construct it could not finish began; in a file cut short no
        // tag closes after that point.
        const qint64 offset = static_cast<qint64>(parsed.offset);
        return refuse(ReadProblem::Kind::NotWellFormed, offset,
                      offset + 1 >= document.size() || document.indexOf('>', offset + 1) < 0);
    }
    // A UTF-8 document must be valid UTF-8 as a whole, like any XML reader demands.
    if (parsed.encoding == pugi::encoding_utf8 && !isValidUtf8(document))
        return refuse(ReadProblem::Kind::NotUtf8);
    // Exactly one root element, "tv", and no text beside it.
    int roots = 0;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element)
            ++roots;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return refuse(ReadProblem::Kind::NotBookingsDocument);
    }
    const pugi::xml_node root = doc.document_element();
    if (roots != 1 || std::string_view(root.name()) != "tv")
        return refuse(ReadProblem::Kind::NotBookingsDocument);
    return root;
}

// The user bookings of the week `weekKey` (none when the file's week is another); false when a
// text in them is no valid UTF-8.
bool readUserPart(const pugi::xml_node& root, const QString& weekKey, std::vector<StoredBooking>& bookings) {
    const pugi::xml_node week = root.child("user").child("week");
    const pugi::xml_attribute date = week.attribute("date");
    if (!date)
        return true;
    const std::optional<QString> dateText = decode(date.value());
    if (!dateText)
        return false;
    if (*dateText != weekKey)
        return true;
    for (pugi::xml_node channelNode = week.first_child(); channelNode; channelNode = channelNode.next_sibling()) {
        if (channelNode.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute nameAttribute = channelNode.attribute("name");
        if (!nameAttribute)
            continue;
        const std::optional<QString> name = decode(nameAttribute.value());
        if (!name)
            return false;
        for (pugi::xml_node program = channelNode.first_child(); program; program = program.next_sibling()) {
            if (program.type() != pugi::node_element)
                continue;
            const pugi::xml_attribute weekday = program.attribute("weekday");
            const pugi::xml_attribute time = program.attribute("time");
            if (!weekday || !time)
                continue;
            const std::optional<QString> weekdayText = decode(weekday.value());
            const std::optional<QString> timeText = decode(time.value());
            if (!weekdayText || !timeText)
                return false;
            const long day = leadingNumber(*weekdayText, 0).value;
            if (day < 0 || day >= daysPerWeek)
                continue;
            bookings.push_back({*name, static_cast<int>(day), *timeText});
        }
    }
    return true;
}

bool readRulePart(const pugi::xml_node& root, RuleList& rules) {
    static constexpr const char* fieldNames[] = {"name", "program", "from", "to", "channel", "use"};
    const pugi::xml_node fixed = root.child("fixed");
    for (pugi::xml_node option = fixed.first_child(); option; option = option.next_sibling()) {
        if (option.type() != pugi::node_element)
            continue;
        QString fields[6];
        bool complete = true;
        for (int i = 0; i < 6 && complete; ++i) {
            const pugi::xml_node field = option.child(fieldNames[i]);
            if (!field) {
                complete = false;
                break;
            }
            std::optional<QString> text = decode(textOf(field).c_str());
            if (!text)
                return false;
            fields[i] = std::move(*text);
        }
        if (!complete)
            continue;
        const int use = fields[5].compare(u"no", Qt::CaseInsensitive) == 0 ? 0 : 1;
        rules.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], use});
    }
    return true;
}

class ByteWriter final : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    QByteArray bytes;
};

void setText(pugi::xml_node element, const QString& text) {
    // An empty field is an element without content.
    if (!text.isEmpty())
        element.text().set(utf8(text).c_str());
}

// `kept` without the places in `vacated`: their bookings have moved to other rows.
void withoutVacated(std::vector<StoredBooking>& kept, const std::vector<StoredBooking>& vacated) {
    std::erase_if(kept, [&vacated](const StoredBooking& booking) {
        return std::find(vacated.begin(), vacated.end(), booking) != vacated.end();
    });
}

// What keeps the file at `path` from being loaded in the week `weekKey`; nothing when it is
// missing or loads.
std::optional<ReadProblem> problemOfFile(const QString& path, const QString& weekKey) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return ReadProblem{ReadProblem::Kind::CannotOpen, -1, 0, false, file.errorString()};
    const QByteArray document = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadProblem{ReadProblem::Kind::CannotOpen, -1, document.size(), false, file.errorString()};
    return BookingsFile::documentProblem(document, weekKey);
}

} // namespace

BookingsFile::BookingsFile(const ScheduleStore& store) : m_store(store), m_nextWeek(store.dataFolder()) {}

ProgramEntry* BookingsFile::rowOf(const Channel& channel, int dayIndex, QStringView time) {
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return nullptr;
    for (const DayRow& entry : channel.days[static_cast<std::size_t>(dayIndex)])
        if (entry && QStringView(entry->timeText).left(8) == time)
            return entry.get();
    return nullptr;
}

QString BookingsFile::filePath() const {
    return m_store.dataFolder() + u'/' + QStringView(fileName);
}

std::optional<ReadProblem> BookingsFile::documentProblem(const QByteArray& document, const QString& weekKey) {
    // The checks of applyDocument with both parts, without applying anything.
    pugi::xml_document doc;
    ReadProblem why;
    const pugi::xml_node root = parseRoot(document, doc, &why);
    if (!root)
        return why;
    std::vector<StoredBooking> bookings;
    RuleList rules;
    if (!readUserPart(root, weekKey, bookings) || !readRulePart(root, rules))
        return ReadProblem{ReadProblem::Kind::NotUtf8, -1, document.size(), false, {}};
    return std::nullopt;
}

std::optional<ReadProblem> BookingsFile::readProblem() const {
    return problemOfFile(filePath(), m_store.currentWeekKey());
}

std::optional<ReadProblem> BookingsFile::nextWeekReadProblem() const {
    // Its user part is checked in whichever week it holds: a side file left from before the
    // week's turn holds the current week's bookings.
    const std::optional<QByteArray> document = m_nextWeek.read();
    const std::optional<QString> week = document ? documentWeek(*document) : std::nullopt;
    return problemOfFile(m_nextWeek.filePath(), week.value_or(m_store.nextWeekKey()));
}

QString BookingsFile::weekKeyOf(RowsWeek rows) const {
    return rows == RowsWeek::Current ? m_store.currentWeekKey() : m_store.nextWeekKey();
}

std::optional<QString> BookingsFile::documentWeek(const QByteArray& document) {
    pugi::xml_document doc;
    const pugi::xml_node root = parseRoot(document, doc);
    const pugi::xml_attribute date = root.child("user").child("week").attribute("date");
    if (!date)
        return std::nullopt;
    return decode(date.value());
}

std::optional<QByteArray> BookingsFile::storedWeek(const QString& weekKey) const {
    for (std::optional<QByteArray> document : {readWholeFile(filePath()), m_nextWeek.read()})
        if (document && documentWeek(*document) == weekKey)
            return document;
    return std::nullopt;
}

bool BookingsFile::applyDocument(const QByteArray& document, LoadParts parts, const QString& weekKey,
                                 ChannelCatalog& catalog, BookingPages& pages) {
    // Everything is read and checked before anything is applied.
    pugi::xml_document doc;
    const pugi::xml_node root = parseRoot(document, doc);
    if (!root)
        return false;
    std::vector<StoredBooking> bookings;
    if (parts.testFlag(UserPart) && !readUserPart(root, weekKey, bookings))
        return false;
    std::optional<RuleList> rules;
    if (parts.testFlag(RulePart)) {
        rules.emplace();
        if (!readRulePart(root, *rules))
            return false;
    }

    for (const StoredBooking& booking : bookings) {
        const Channel* channel = catalog.findChannel(booking.channel);
        if (ProgramEntry* entry = channel ? rowOf(*channel, booking.dayIndex, booking.time) : nullptr) {
            entry->booked = 1;
            entry->bookedByRule = 0;
        }
    }
    if (rules)
        pages.setRules(std::move(*rules));
    return true;
}

std::vector<StoredBooking> BookingsFile::unplacedBookings(const QByteArray& document, const QString& weekKey,
                                                          const ChannelCatalog& catalog) {
    pugi::xml_document doc;
    const pugi::xml_node root = parseRoot(document, doc);
    std::vector<StoredBooking> bookings;
    if (!root || !readUserPart(root, weekKey, bookings))
        return {};
    std::vector<StoredBooking> unplaced;
    for (StoredBooking& booking : bookings) {
        const Channel* channel = catalog.findChannel(booking.channel);
        if (channel && rowOf(*channel, booking.dayIndex, booking.time))
            continue;
        if (std::find(unplaced.begin(), unplaced.end(), booking) == unplaced.end())
            unplaced.push_back(std::move(booking));
    }
    return unplaced;
}

QByteArray BookingsFile::makeDocument(const QString& weekKey, const ChannelCatalog& catalog, const RuleList& rules,
                                      const std::vector<StoredBooking>& kept) {
    pugi::xml_document doc;
    pugi::xml_node tv = doc.append_child("tv");
    pugi::xml_node week = tv.append_child("user").append_child("week");
    week.append_attribute("date").set_value(utf8(weekKey).c_str());

    // The channel each kept booking belongs to; null for a name the catalog does not know.
    std::vector<const Channel*> keptChannels;
    keptChannels.reserve(kept.size());
    for (const StoredBooking& booking : kept)
        keptChannels.push_back(catalog.findChannel(booking.channel));

    // A channel element appears with its first program.
    const auto channelWriter = [&week](const QString& name) {
        return [&week, name, channelNode = pugi::xml_node()](int day, const QString& time) mutable {
            if (!channelNode) {
                channelNode = week.append_child("channel");
                channelNode.append_attribute("name").set_value(utf8(name).c_str());
            }
            pugi::xml_node program = channelNode.append_child("program");
            program.append_attribute("weekday").set_value(day);
            program.append_attribute("time").set_value(utf8(time).c_str());
        };
    };

    catalog.forEachChannel([&](const Channel& channel) {
        auto write = channelWriter(channel.displayName);
        for (int day = 0; day < daysPerWeek; ++day) {
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)]) {
                if (!entry || !entry->isBookedByUser())
                    continue;
                // The reader compares the stored time with the first 8 characters of the row's time
                // text; storing more would make the booking unfindable after a restart.
                write(day, entry->timeText.left(8).toString());
            }
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (keptChannels[i] == &channel && kept[i].dayIndex == day)
                    write(day, kept[i].time);
        }
    });
    // Channels the catalog does not know, in the order the file named them.
    std::vector<bool> written(kept.size(), false);
    for (std::size_t first = 0; first < kept.size(); ++first) {
        if (keptChannels[first] != nullptr || written[first])
            continue;
        auto write = channelWriter(kept[first].channel);
        for (std::size_t i = first; i < kept.size(); ++i)
            if (keptChannels[i] == nullptr && kept[i].channel == kept[first].channel) {
                write(kept[i].dayIndex, kept[i].time);
                written[i] = true;
            }
    }

    pugi::xml_node fixed = tv.append_child("fixed");
    for (const BookingRule& rule : rules) {
        pugi::xml_node option = fixed.append_child("bookoption");
        setText(option.append_child("name"), rule.name);
        setText(option.append_child("program"), rule.program);
        setText(option.append_child("from"), rule.from);
        setText(option.append_child("to"), rule.to);
        setText(option.append_child("channel"), rule.channel);
        option.append_child("use").text().set(rule.use != 0 ? "yes" : "no");
    }

    ByteWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

bool BookingsFile::loadBookings(LoadParts parts, ChannelCatalog& catalog, BookingPages& pages, RowsWeek rows) const {
    const QString weekKey = weekKeyOf(rows);
    const std::optional<QByteArray> document = readWholeFile(filePath());
    bool applied = false;
    // The week's bookings come from the side file when "tv.qdx" holds another week.
    if (parts.testFlag(UserPart) && !(document && documentWeek(*document) == weekKey)) {
        parts.setFlag(UserPart, false);
        const std::optional<QByteArray> side = m_nextWeek.read();
        if (side && documentWeek(*side) == weekKey)
            applied = applyDocument(*side, UserPart, weekKey, catalog, pages);
    }
    if (document && applyDocument(*document, parts, weekKey, catalog, pages))
        applied = true;
    return applied;
}

bool BookingsFile::saveBookings(const ChannelCatalog& catalog, const RuleList& rules,
                                const std::vector<StoredBooking>& vacated, RowsWeek rows) const {
    if (!ScheduleStore::createDirectoryTree(m_store.dataFolder()))
        return false;
    return rows == RowsWeek::Current ? saveCurrentWeek(catalog, rules, vacated) : saveNextWeek(catalog, rules, vacated);
}

bool BookingsFile::saveCurrentWeek(const ChannelCatalog& catalog, const RuleList& rules,
                                   const std::vector<StoredBooking>& vacated) const {
    const QString weekKey = m_store.currentWeekKey();
    const std::optional<QByteArray> stored = storedWeek(weekKey);
    std::vector<StoredBooking> kept =
        stored ? unplacedBookings(*stored, weekKey, catalog) : std::vector<StoredBooking>{};
    withoutVacated(kept, vacated);
    const std::optional<QByteArray> side = m_nextWeek.read();
    if (!replaceFile(filePath(), m_store.dataFolder() + u'/' + QStringView(temporaryFileName),
                     makeDocument(weekKey, catalog, rules, kept)))
        return false;
    // A side file of this week (its week has begun) is in "tv.qdx" now.
    if (side && documentWeek(*side) == weekKey)
        m_nextWeek.remove();
    return true;
}

bool BookingsFile::saveNextWeek(const ChannelCatalog& catalog, const RuleList& rules,
                                const std::vector<StoredBooking>& vacated) const {
    if (nextWeekReadProblem())
        return false;
    const QString currentKey = m_store.currentWeekKey();
    const QString nextKey = m_store.nextWeekKey();
    const std::optional<QByteArray> storedNext = storedWeek(nextKey);
    std::vector<StoredBooking> keptNext =
        storedNext ? unplacedBookings(*storedNext, nextKey, catalog) : std::vector<StoredBooking>{};
    withoutVacated(keptNext, vacated);
    // No row of the current week is loaded: every stored booking of it is written again.
    const ChannelCatalog noRows;
    const std::optional<QByteArray> storedCurrent = storedWeek(currentKey);
    const std::vector<StoredBooking> keptCurrent =
        storedCurrent ? unplacedBookings(*storedCurrent, currentKey, noRows) : std::vector<StoredBooking>{};
    // "tv.qdx" first: when the side file held the current week, its bookings are there before
    // the side file is replaced.
    if (!replaceFile(filePath(), m_store.dataFolder() + u'/' + QStringView(temporaryFileName),
                     makeDocument(currentKey, noRows, rules, keptCurrent)))
        return false;
    return m_nextWeek.write(makeDocument(nextKey, catalog, {}, keptNext));
}

BookingsFile::SaveOutcome BookingsFile::saveIfModified(bool refresh, ChannelCatalog& catalog, BookingPages& pages,
                                                       const std::vector<StoredBooking>& vacated, RowsWeek rows) const {
    if (!pages.bookingsChanged() && !pages.ruleEditMark() && !pages.modifiedMark())
        return SaveOutcome::NothingToSave;
    if (pages.ruleEditMark()) {
        pages.storeEdits();
        pages.clearRuleEditMark();
    }
    const bool saved = saveBookings(catalog, pages.getRules(), vacated, rows);
    // A failed save keeps the marks, so the next save (at the latest the one at exit) tries again.
    if (saved) {
        pages.clearBookingsChanged();
        pages.clearRuleEditMark();
        pages.clearModifiedMark();
    }
    if (refresh) {
        pages.rebuildBookedList();
        pages.wakeReminders();
    }
    return saved ? SaveOutcome::Saved : SaveOutcome::Failed;
}

} // namespace qarlin
