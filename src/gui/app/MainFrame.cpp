#include "gui/app/MainFrame.h"

#include "gui/MessageBoxes.h"
#include "gui/app/BookingsSaver.h"
#include "gui/app/CommandActions.h"
#include "gui/app/CommandBar.h"
#include "gui/app/ExitDialog.h"
#include "gui/app/FrameActivation.h"
#include "gui/app/FrameDialogs.h"
#include "gui/app/LostBookingsNotice.h"
#include "gui/app/SaveDelay.h"
#include "gui/app/UnreadableBookingsFile.h"
#include "gui/app/WeeklyTimer.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TabStops.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookingFollower.h"
#include "core/booking/BookingsFile.h"
#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/update/UpdateService.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

struct MainFrame::ListingsReadAhead {
    std::future<PreviewPage::PendingListings> week;
};

namespace {

constexpr int previewTab = 0;
constexpr int bookingTab = 1;

} // namespace

MainFrame::MainFrame(const FrameContext& context, QWidget* parent)
    : QMainWindow(parent), m_clock(context.clock), m_store(context.store), m_catalog(context.catalog),
      m_bookedList(context.bookedList), m_reminders(context.reminders), m_bookingsFile(context.bookingsFile),
      m_boxes(context.boxes), m_dialogs(context.dialogs), m_scale(context.scale) {
    setObjectName(u"MainFrame"_s);
    setFont(m_scale.dialogFont());
    setWindowIcon(Artwork::icon(IconId::Program));
    setContextMenuPolicy(Qt::NoContextMenu);

    // The command bar first, at the bottom edge, as the soft-key bar of the device.
    m_actions = new CommandActions(this);
    connect(m_actions, &CommandActions::triggered, this, &MainFrame::runCommand);
    m_bar = new CommandBar(*m_actions, m_scale, this);
    addToolBar(Qt::BottomToolBarArea, m_bar);

    setWindowTitle(texts::productName.toString());
    buildPages();

    m_unreadable = std::make_unique<UnreadableBookingsFile>(m_bookingsFile, m_clock, m_boxes);
    m_saver = std::make_unique<BookingsSaver>(m_store, m_catalog, *m_booking, *m_unreadable);
    m_bookingsFile.loadBookings(BookingsFile::RulePart, m_catalog, *m_booking);
    m_saver->rulesLoaded();

    m_saveDelay = context.saveDelay != nullptr ? context.saveDelay : new TimerSaveDelay(this);
    connect(m_preview, &PreviewPage::bookingChanged, m_saveDelay, &SaveDelay::arm);
    connect(m_booking, &BookingPage::rulesApplied, m_saveDelay, &SaveDelay::arm);
    connect(m_saveDelay, &SaveDelay::due, this, &MainFrame::saveWithoutBeingAsked);
    // Marks changed in the lists or by the rules show in the on-now window too.
    const auto marksChanged = [this] {
        if (m_onNow != nullptr)
            m_onNow->bookingsChanged();
    };
    connect(m_preview, &PreviewPage::bookingChanged, this, marksChanged);
    connect(m_booking, &BookingPage::rulesApplied, this, marksChanged);
    // Enter or a double click on a booked row finds it in the listings; Space there does nothing.
    connect(m_booking->bookedListBox(), &ProgramListBox::rowEntered, this, &MainFrame::showBookedRowInListings);
    connect(m_booking->bookedListBox(), &ProgramListBox::rowActivated, this, &MainFrame::showBookedRowInListings);

    m_tray = new QSystemTrayIcon(Artwork::icon(IconId::Program), this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showFromTray();
    });
    // Without a tray host the frame minimises to the task bar, and the icon stays out of sight.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    m_weekly = new WeeklyTimer(m_clock, WeeklyTimer::defaultRecheck, this);
    connect(m_weekly, &WeeklyTimer::weekBegan, this, &MainFrame::onWeekBegan);

    resize(m_scale.scaleX(420), m_scale.scaleY(620));
}

MainFrame::~MainFrame() {
    // No message box on the way out (a session may be ending): the log says what happened.
    save(false, nullptr);
    disconnect(m_saveDelay, nullptr, this, nullptr);
    m_tray->hide();
    delete m_tray;
    m_tray = nullptr;
}

void MainFrame::buildPages() {
    m_tabs = new PageTabControl(m_scale, this);
    m_tabs->setObjectName(u"PageTabControl"_s);
    m_tabs->setItemSize(QSize(m_scale.scaleX(118), m_scale.scaleY(28)));
    m_tabs->addTab(QString::fromUtf16(previewTabText));
    m_tabs->addTab(QString::fromUtf16(bookingTabText));
    setCentralWidget(m_tabs);

    m_preview = new PreviewPage(m_catalog, m_store, m_clock, m_scale, m_tabs);
    m_preview->hide();
    m_booking = new BookingPage(m_catalog, m_bookedList, m_reminders, *m_preview, m_boxes, m_scale, m_tabs);
    m_booking->hide();
    // Each page is named by its tab.
    m_preview->setAccessibleName(QString::fromUtf16(previewTabText));
    m_booking->setAccessibleName(QString::fromUtf16(bookingTabText));
    m_preview->initialise();
    m_booking->initialise();

    m_tabs->installEventFilter(this);
    m_tabs->setCurrentIndex(previewTab);
    connect(m_tabs, &QTabBar::currentChanged, this, &MainFrame::switchPage);
    layoutPages();
    m_preview->show();
}

void MainFrame::layoutPages() {
    QRect area = m_tabs->rect();
    area.setTop(m_tabs->tabRowBottom());
    m_preview->setGeometry(area);
    m_booking->setGeometry(area);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && event->type() == QEvent::Resize)
        layoutPages();
    if (watched == m_tabs && event->type() == QEvent::Paint && !m_painted) {
        // Queued, so the update starts once this paint has reached the screen.
        m_painted = true;
        postFirstUpdate();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainFrame::isBookingPageShown() const {
    return m_tabs->currentIndex() == bookingTab;
}

void MainFrame::switchPage(int index) {
    const bool booking = index == bookingTab;
    if (booking) {
        m_preview->hide();
        if (m_preview->bookingsChanged()) {
            m_booking->refreshUserRows();
            m_preview->clearBookingsChanged();
        }
        m_booking->show();
        focusPage(m_booking);
    } else {
        m_booking->hide();
        m_preview->show();
        focusPage(m_preview);
    }
    m_actions->action(Command::Book)->setEnabled(!booking);
    m_actions->action(Command::Unbook)->setEnabled(!booking);
}

void MainFrame::focusPage(QWidget* page) {
    if (m_tabs->hasFocus())
        return;
    // As a dialog page does: back to the control that had the focus there, else its first tab stop.
    QWidget* target = page->focusWidget();
    if (target == nullptr || !target->isVisibleTo(page) || !target->isEnabled())
        target = firstTabStopWithin(*page);
    (target != nullptr ? target : page)->setFocus(Qt::OtherFocusReason);
}

void MainFrame::startUpdates(bool download) {
    const UpdateMode mode = !download && ScheduleStore::pathExists(m_store.currentWeekFolder()) ? UpdateMode::ReloadOnly
                                                                                                : UpdateMode::Download;
    if (!m_painted) {
        // The wait dialog and the reload come after the window has shown itself; a window that
        // is never painted (started minimised) gets its update after a short wait all the same.
        m_firstUpdate = mode;
        if (mode == UpdateMode::ReloadOnly) {
            // The same files the update's reload reads; the worker takes them from here.
            m_readAhead = std::make_shared<ListingsReadAhead>();
            try {
                m_readAhead->week = std::async(std::launch::async, [page = m_preview] { return page->loadListings(); });
            } catch (const std::system_error&) {
                m_readAhead.reset(); // no thread to spare: the update's worker reads the week itself
            }
        }
        QTimer::singleShot(firstPaintWaitMs, this, &MainFrame::postFirstUpdate);
    } else {
        postUpdate(mode);
    }
    m_weekly->start();
}

void MainFrame::postFirstUpdate() {
    if (const std::optional<UpdateMode> first = std::exchange(m_firstUpdate, std::nullopt))
        postUpdate(*first);
}

void MainFrame::onWeekBegan() {
    if (!ScheduleStore::pathExists(m_store.currentWeekFolder()))
        postUpdate(UpdateMode::Download);
}

QAction* MainFrame::commandAction(Command command) const {
    return m_actions->action(command);
}

bool MainFrame::isCommandEnabled(Command command) const {
    const QAction* action = m_actions->action(command);
    return action == nullptr || action->isEnabled();
}

bool MainFrame::translateAccelerator(QKeyCombination keys) {
    for (const Accelerator& accelerator : frameAccelerators) {
        if (accelerator.keys != keys)
            continue;
        if (isCommandEnabled(accelerator.command))
            runCommand(accelerator.command);
        return true;
    }
    return false;
}

void MainFrame::runCommand(Command command) {
    switch (command) {
    case Command::Save:
    case Command::SaveAlias:
        save(true, this);
        break;
    case Command::Book:
        QMetaObject::invokeMethod(
            m_preview, [page = m_preview] { page->book(); }, Qt::QueuedConnection);
        break;
    case Command::Unbook:
        QMetaObject::invokeMethod(
            m_preview, [page = m_preview] { page->unbook(); }, Qt::QueuedConnection);
        break;
    case Command::PreviousBooking:
        if (isBookingPageShown())
            m_booking->selectPreviousBooking();
        else
            m_preview->previousBooking();
        break;
    case Command::NextBooking:
        if (isBookingPageShown())
            m_booking->selectNextBooking();
        else
            m_preview->nextBooking();
        break;
    case Command::CurrentProgramme:
        if (isBookingPageShown())
            m_tabs->setCurrentIndex(previewTab); // switches the pages as a tap on the tab does
        m_preview->showCurrentProgramme();
        break;
    case Command::UpdateListings:
        postUpdate(UpdateMode::Download);
        break;
    case Command::Settings:
        editSettings();
        break;
    case Command::Help:
        m_dialogs.runHelp(dialogOwner());
        break;
    case Command::About:
        m_dialogs.runAbout(dialogOwner());
        break;
    case Command::Exit:
        confirmExit();
        break;
    case Command::ProgrammeGrid:
        showProgrammeGrid();
        break;
    case Command::OnNow:
        openOnNow();
        break;
    }
}

void MainFrame::editSettings() {
    const QStringList changed = m_dialogs.runSettings(dialogOwner());
    if (changed.isEmpty())
        return;
    Q_EMIT settingsChanged(changed);
    // Another source, or another zone to read the listings in: the installed week is not what the
    // settings now say until it is fetched (a guide imported) again.
    static const QStringList listingKeys{Settings::scheduleArchiveUrlKey, Settings::xmltvSourceKey,
                                         Settings::xmltvChannelMapKey, Settings::timeZoneKey};
    const bool listings =
        std::any_of(changed.begin(), changed.end(), [](const QString& key) { return listingKeys.contains(key); });
    if (listings && m_boxes.show(this, u"节目表来源或时区已更改，是否现在更新节目表？"_s, texts::productName.toString(),
                                 MessageBoxes::Icon::Information, MessageBoxes::Buttons::OkCancel))
        postUpdate(UpdateMode::Download);
}

void MainFrame::showProgrammeGrid() {
    if (m_grid == nullptr) {
        m_grid = new ProgrammeGridWindow(m_catalog, m_store, m_clock, m_scale, this);
        connect(m_grid, &ProgrammeGridWindow::showInListingsRequested, this,
                [this](const Channel* channel, int dayIndex, const EntryPtr& entry) {
                    if (channel != nullptr && entry != nullptr)
                        showProgrammeInListings(*channel, dayIndex, entry.get());
                });
        connect(m_grid, &ProgrammeGridWindow::toggleBookingRequested, this, &MainFrame::toggleBooking);
        connect(m_preview, &PreviewPage::bookingChanged, m_grid, &ProgrammeGridWindow::refreshMarks);
        connect(m_booking, &BookingPage::rulesApplied, m_grid, &ProgrammeGridWindow::refreshMarks);
        m_grid->setChannelList(m_preview->channelList());
        connect(m_preview, &PreviewPage::favouritesChanged, m_grid, &ProgrammeGridWindow::favouritesChanged);
    }
    m_grid->showToday();
    m_grid->setWindowState(m_grid->windowState() & ~Qt::WindowMinimized);
    m_grid->show();
    m_grid->raise();
    m_grid->activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void MainFrame::openMenu() {
    QMenu* menu = m_bar->popupMenu();
    QToolButton* button = m_bar->menuButton();
    // Above the button, as its own pop-up opens at the frame's bottom edge.
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    menu->popup(QPoint(corner.x(), corner.y() - menu->sizeHint().height()));
}

void MainFrame::openOnNow() {
    if (m_onNow == nullptr) {
        m_onNow = new OnNowWindow(m_catalog, m_clock, m_scale, this);
        connect(m_onNow, &OnNowWindow::showRequested, this,
                [this](const Channel* channel, int day, const EntryPtr& entry) {
                    if (channel != nullptr)
                        showProgrammeInListings(*channel, day, entry.get());
                });
        connect(m_onNow, &OnNowWindow::toggleRequested, this, &MainFrame::toggleBooking);
        m_onNow->setChannelList(m_preview->channelList());
        connect(m_preview, &PreviewPage::favouritesChanged, m_onNow, &OnNowWindow::favouritesChanged);
    }
    m_onNow->open();
}

void MainFrame::showProgrammeInListings(const Channel& channel, int day, const ProgramEntry* entry) {
    if (isBookingPageShown())
        m_tabs->setCurrentIndex(previewTab); // switches the pages as a tap on the tab does
    m_preview->showProgramme(channel, day, entry);
    showFromTray();
    if (ProgramListBox* list = m_preview->programList(m_preview->selectedTab()))
        list->setFocus(Qt::OtherFocusReason);
}

bool MainFrame::toggleBooking(const EntryPtr& entry) {
    // The preview page's signal tells the save delay and the on-now window.
    return m_preview->toggleBooking(entry);
}

void MainFrame::showBookedRowInListings(int row) {
    const ProgramEntry* booked = m_booking->bookedListBox()->entryAt(row);
    if (booked == nullptr)
        return;
    const Channel* channel = m_catalog.findChannel(booked->channelLabel);
    if (channel == nullptr)
        return;
    // A booked row is a copy: its listing row is the channel's row of the same start and title.
    for (int day = 0; day < daysPerWeek; ++day)
        for (const DayRow& entry : channel->days[static_cast<std::size_t>(day)])
            if (entry->start == booked->start && entry->title == QStringView(booked->title)) {
                showProgrammeInListings(*channel, day, entry.get());
                return;
            }
}

QWidget* MainFrame::dialogOwner() {
    QWidget* active = QApplication::activeWindow();
    return active != nullptr ? active : this;
}

void MainFrame::postUpdate(UpdateMode mode) {
    QMetaObject::invokeMethod(
        this, [this, mode] { runUpdate(mode); }, Qt::QueuedConnection);
}

void MainFrame::runUpdate(UpdateMode mode) {
    // A request still queued when the user confirmed the exit starts no dialog on the way out.
    if (m_closeConfirmed)
        return;
    if (m_updateRunning) {
        // The timer may fire while the wait dialog's loop runs: one more run afterwards, with a
        // download when any of the waiting requests asked for one.
        m_pendingUpdate = std::max(m_pendingUpdate.value_or(UpdateMode::ReloadOnly), mode);
        return;
    }
    m_updateRunning = true;
    // The reload replaces the rows that carry the bookings, and the file is read again after it:
    // what changed goes to the file first, or, when that fails, across the reload in memory.
    std::optional<QByteArray> carried;
    if (m_saver->saveApplied(this) == BookingsFile::SaveOutcome::Failed)
        carried = m_saver->bookingsDocument();
    else
        m_saveDelay->cancel();
    // The file names single bookings by time alone: their titles are on the rows the reload replaces.
    const BookingFollower held(m_catalog, m_saver->weekKey());
    // The reload worker reads the files into new lists; the GUI thread swaps them in afterwards.
    auto loaded = std::make_shared<std::optional<PreviewPage::PendingListings>>();
    PreviewPage* page = m_preview;
    BookingsSaver* saver = m_saver.get();
    // Only the first run may use the week read ahead, and only when it reloads without a download.
    std::shared_ptr<ListingsReadAhead> readAhead = mode == UpdateMode::ReloadOnly ? m_readAhead : nullptr;
    const FrameDialogs::UpdateOutcome outcome = m_dialogs.runUpdate(
        this, mode,
        [page, loaded, readAhead] {
            loaded->emplace(readAhead != nullptr && readAhead->week.valid() ? readAhead->week.get()
                                                                            : page->loadListings());
        },
        [page, loaded, saver] {
            if (loaded->has_value()) {
                // A channel whose file did not open keeps its rows, and with them their week.
                const auto& channels = (*loaded)->week.channels;
                const bool rowsReplaced =
                    std::any_of(channels.begin(), channels.end(), [](const auto& rows) { return rows.has_value(); });
                const BookingsFile::RowsWeek rowsWeek = (*loaded)->week.weekUsed == WeekUsed::Next
                                                            ? BookingsFile::RowsWeek::Next
                                                            : BookingsFile::RowsWeek::Current;
                page->reloadListings(std::move(**loaded));
                loaded->reset();
                if (rowsReplaced)
                    saver->listingsLoaded(rowsWeek);
            }
        });
    m_readAhead.reset();
    // A dialog that was over before it was mapped may have taken the frame's activation with it.
    FrameActivation().reclaim(*this);
    if (outcome.code == QDialog::Accepted && outcome.result == 0)
        m_boxes.showDetailed(this, QString::fromUtf16(UpdateService::failureMessage), outcome.detail,
                             texts::productName.toString(), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
    refreshAfterUpdate(carried, held);
    // Said once the listings are shown: a bookings file this run could not read is kept.
    m_unreadable->clearTheWay(this);
    m_updateRunning = false;
    if (m_saver->hasUnsavedApplied())
        m_saveDelay->arm();
    Q_EMIT updateFinished(outcome.code, outcome.result);
    if (const std::optional<UpdateMode> next = std::exchange(m_pendingUpdate, std::nullopt))
        postUpdate(*next);
}

void MainFrame::refreshAfterUpdate(const std::optional<QByteArray>& carried, const BookingFollower& held) {
    // The tree takes the focus only where it is shown; a hidden page must not hold the keys.
    if (!isBookingPageShown())
        m_preview->channelTree()->setFocus(Qt::OtherFocusReason);
    // The bookings the file does not hold yet stand in for its user part; they apply only to rows
    // of the week they were made in. The rows' week names the file: next week's rows take theirs
    // from "tv.next.qdx".
    if (carried)
        BookingsFile::applyDocument(*carried, BookingsFile::UserPart, m_saver->weekKey(), m_catalog, *m_booking);
    else
        m_saver->loadUserPart();
    // A revised edition of the same week: bookings whose programme moved go with it, at once to the file.
    const BookingFollower::Outcome followed = held.follow(m_catalog, m_saver->weekKey());
    if (!followed.moved.empty()) {
        m_saver->bookingsFollowed(followed.vacated());
        m_saver->saveApplied(this);
    }
    m_booking->rebuildBookedList();
    // What began while nothing reminded (before the start, a suspend, the update) first; the
    // catch-up wakes the reminders.
    m_booking->catchUpReminders();
    m_preview->repaintBookingMarks();
    if (m_grid != nullptr)
        m_grid->reload();
    if (m_onNow != nullptr)
        m_onNow->reload();
    LostBookingsNotice::show(m_boxes, this, followed.lost);
}

void MainFrame::save(bool refresh, QWidget* owner) {
    if (m_saver->saveIfModified(refresh, owner) != BookingsFile::SaveOutcome::Failed && !m_saver->hasUnsavedApplied())
        m_saveDelay->cancel();
}

void MainFrame::saveWithoutBeingAsked() {
    // A run's reload is under way (the wait dialog's loop dispatched the delay): the run saves
    // before it reloads and arms the delay again after it.
    if (m_updateRunning)
        return;
    m_saver->saveApplied(this);
}

int MainFrame::askExit() {
    const int answer = m_dialogs.runExit(dialogOwner());
    if (answer == ExitDialog::MinimiseRunning)
        showMinimized(); // reminders keep running; the tray icon brings the frame back
    return answer;
}

void MainFrame::confirmExit() {
    if (askExit() != QDialog::Accepted)
        return;
    m_closeConfirmed = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A close from the window manager asks first: ending the program ends its reminders.
    if (!m_closeConfirmed && askExit() != QDialog::Accepted) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    event->accept();
}

void MainFrame::showProgramme(const QString& channel, std::int64_t start) {
    m_tabs->setCurrentIndex(previewTab);
    m_preview->showProgrammeAt(channel, start);
    showFromTray();
}

void MainFrame::showFromTray() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainFrame::showReminder(const QString& title, const QString& text) {
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(title, text, QSystemTrayIcon::Information);
        return;
    }
    QApplication::alert(this);
    m_boxes.show(this, text, title, MessageBoxes::Icon::Information, MessageBoxes::Buttons::Ok);
}

} // namespace qarlin::gui
