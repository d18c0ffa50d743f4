#pragma once

#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qarlin {
class ChannelList;
}

namespace qarlin::gui {

class ChannelGroupBox;
class OnNowList;
class OnNowModel;
class OnNowRowDelegate;

// The window "正在播出": every channel of the chosen group (all channels first) in catalog order
// with the programme on the air, a bar of how much of it has passed, the minutes left and the next
// programme. It follows the clock: at each programme's end its row moves on, and the bars and
// minutes change each minute, without reading the other rows again. Enter or a double click asks
// for the row's programme (the one on the air, else the next) in the listings page; Space asks to
// toggle the booking of the one on the air. Escape closes the window. The group filter
// (ChannelGroupBox) offers every channel, 收藏 and the catalog's groups.
//
//   OnNowWindow window(catalog, clock, scale, frame);
//   connect(&window, &OnNowWindow::showRequested, ...);   // channel, day, row
//   window.setChannelList(&channels);                    // offers 收藏
//   window.open();                                       // read afresh, shown, raised
class OnNowWindow final : public QWidget {
    Q_OBJECT

public:
    OnNowWindow(const ChannelCatalog& catalog, const Clock& clock, const ScreenScale& scale, QWidget* parent = nullptr);
    ~OnNowWindow() override;

    // The favourites come from `channels` (null: none are offered); the filter is filled again.
    void setChannelList(const ChannelList* channels);
    // The favourites changed: 收藏 comes or goes in the filter, and rows shown for it are read
    // again (every channel once no favourite is left).
    void favouritesChanged();

    // Reads every row at now, shows and raises the window with the focus in its list.
    void open();
    // The listings were reloaded: every row is read again, the chosen channel stays chosen.
    void reload();
    // A booking changed somewhere: the marks are drawn again.
    void bookingsChanged();
    // Catches up with the clock (rows whose programme ended move on) and arms the timer for the
    // next change.
    void followClock();
    // The timer's interval for the next change in milliseconds; -1 when it is not armed.
    int followInterval() const;

    OnNowModel& model() const { return *m_model; }
    OnNowList* list() const { return m_list; }
    ChannelGroupBox* groupFilter() const { return m_groups; }
    OnNowRowDelegate& rowDelegate() const { return *m_delegate; }

    static QString title();

Q_SIGNALS:
    // Show `entry` of `channel`, listed on `day`, in the listings page.
    void showRequested(const qarlin::Channel* channel, int day, const qarlin::EntryPtr& entry);
    // Book or unbook `entry` as the lists' toggle does.
    void toggleRequested(const qarlin::EntryPtr& entry);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void chooseGroup();
    void onShownRequested(int row);
    void onToggleRequested(int row);
    void armFollowing();

    const ChannelCatalog& m_catalog;
    const Clock& m_clock;
    ScreenScale m_scale;
    OnNowModel* m_model;
    OnNowRowDelegate* m_delegate;
    QLabel* m_groupLabel;
    ChannelGroupBox* m_groups;
    OnNowList* m_list;
    QTimer m_follow;
};

} // namespace qarlin::gui
