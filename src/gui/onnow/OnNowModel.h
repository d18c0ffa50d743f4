#pragma once

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ProgramEntry.h"

#include <QAbstractListModel>

#include <cstdint>
#include <optional>
#include <vector>

namespace qarlin::gui {

// What is on the air on each of a set of channels, read against the clock: one row per channel,
// in the order given, with the programme on the air (OnAir), how much of it has passed, the
// minutes left and the programme that follows. Widget-free; the on-now window shows it.
//
// Rows hold shared copies of their listing rows, so a reload of the listings never leaves one
// pointing at a freed row; reload() reads the channels again afterwards. advance() follows the
// clock: a row whose programme has ended moves on to the next one alone (its own dataChanged),
// and the other rows report only their changed progress.
class OnNowModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ChannelNameRole = Qt::UserRole + 1,
        CurrentTimeRole,  // the time text of the programme on the air, empty before the first row
        CurrentTitleRole, // its title
        ProgressRole,     // thousandths of it that have passed, -1 when its end is not known
        RemainingRole,    // whole minutes left (rounded up), -1 when its end is not known
        NextTimeRole,     // the time text of the programme that follows, empty when none does
        NextTitleRole,
        BookedRole // the programme on the air: 0 not booked, 1 booked by the user, 2 by a rule
    };

    // One channel's row: the programme on the air and the next, each with the day it is listed on.
    struct Row {
        const Channel* channel = nullptr;
        EntryPtr current;
        int currentDay = -1;
        EntryPtr next;
        int nextDay = -1;
    };

    OnNowModel(const Clock& clock, QObject* parent = nullptr);

    // The channels to show, in order; reads every one at the clock's now.
    void setChannels(std::vector<const Channel*> channels);
    // Every row read again from its channel (after the listings were reloaded).
    void reload();
    // Follows the clock to now: rows whose programme ended move on; progress and minutes change.
    void advance();
    // The earliest instant (seconds) at which advance() would change something: a programme's end
    // or the next whole minute of one whose minutes are counting down. Nothing when no row changes.
    std::optional<std::int64_t> nextChangeAt() const;
    // The booking marks changed (here or in the lists): every row's mark and text are read again.
    void bookingsChanged();

    const Row* rowAt(int row) const;
    // The row of `channel`, or -1.
    int rowOf(const Channel* channel) const;
    // The instant the rows were last read at.
    std::int64_t shownAt() const { return m_now; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What a row reads as: channel, the programme on the air with its minutes left and the
    // booking word, then the next programme.
    QString rowText(const Row& row) const;
    static int progressOf(const Row& row, std::int64_t now);
    static int remainingMinutesOf(const Row& row, std::int64_t now);

private:
    Row readRow(const Channel* channel, std::int64_t now) const;

    const Clock& m_clock;
    std::vector<Row> m_rows;
    std::int64_t m_now = 0;
};

} // namespace qarlin::gui
