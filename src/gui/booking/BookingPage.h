#pragma once

#include "gui/BookingsChangedFlag.h"
#include "gui/booking/BookedListBoxView.h"
#include "gui/booking/DialogUnits.h"
#include "gui/controls/ScreenScale.h"

#include "core/booking/BookingPages.h"
#include "core/booking/BookingRule.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qarlin {
class BookedList;
class ChannelCatalog;
class ReminderService;
} // namespace qarlin

namespace qarlin::gui {

class CheckListBoxEx;
class ContainerWindow;
class MessageBoxes;
class ProgramListBox;
class TimeEdit;

// The booking page: the booking rules above (a check list of rules, the fields of the selected
// rule and the buttons 添加, 删除, 改名, 应用), every booked programme and their count below. It
// owns the rules and the marks of their edits, shows the core's booked list and runs the reminder
// service from initialise() to its destruction.
//
//   BookingPage page(catalog, bookedList, reminders, previewPage, boxes, frame);
//   page.initialise();                    // starts the reminders
//   file.loadBookings(BookingsFile::RulePart, catalog, page);   // setRules
//   page.rebuildBookedList(); page.wakeReminders();
//
// Edits of the shown rule are stored into it when another rule is selected, a rule is added or
// renamed, on apply and on save (storeEdits). The rule check list's marks switch rules on and
// off; nothing is rebuilt until the next apply or save.
class BookingPage final : public QWidget, public BookingPages {
    Q_OBJECT

public:
    // Control ids of the page; each control's object name is "control" + its id ("control1006").
    enum ControlId {
        RulesLabelId = 1025,
        RuleListId = 1006,
        ProgramEditId = 1007,
        FromLabelId = 1022,
        FromEditId = 1013,
        ToLabelId = 1023,
        ToEditId = 1017,
        ChannelLabelId = 1024,
        ChannelComboId = 1015,
        AddButtonId = 1014,
        DeleteButtonId = 1020,
        RenameButtonId = 1021,
        ApplyButtonId = 1008,
        BookedLabelId = 1026,
        CountLabelId = 1018,
        ContainerId = 102,
        BookedListId = 1009,
    };
    enum class Button { Add, Delete, Rename, Apply };

    static constexpr QColor upperColor{255, 218, 185};
    static constexpr QColor frameColor{24, 81, 132};
    // The page's template: 156 × 161 dialog units.
    static constexpr int templateWidth = 156;
    static constexpr int templateHeight = 161;

    BookingPage(ChannelCatalog& catalog, BookedList& bookedList, ReminderService& reminders,
                BookingsChangedFlag& listingsFlag, MessageBoxes& boxes, QWidget* parent = nullptr);
    // The same at a given screen scale (tests and the gallery draw at 96 and 192 dpi).
    BookingPage(ChannelCatalog& catalog, BookedList& bookedList, ReminderService& reminders,
                BookingsChangedFlag& listingsFlag, MessageBoxes& boxes, const ScreenScale& scale,
                QWidget* parent = nullptr);
    ~BookingPage() override; // stops (joins) the reminder service and empties the booked list

    // Starts the reminder service.
    void initialise();

    // The booked list's selection: the previous row (from the first or none: the last), the next
    // row (from the last or none: the first).
    void selectPreviousBooking();
    void selectNextBooking();
    // Replaces the user rows of the booked list, then wakes the reminders.
    void refreshUserRows();
    // The favourites changed: the applied rules of "[收藏频道]" book on other channels now, so the
    // booked list is rebuilt from them (edits not yet applied stay edits) and the reminders woken.
    // Nothing when no applied rule names the favourites.
    void reapplyFavouriteRules();

    // BookingPages. The bookings mark a save reads and clears is the listings' unsaved mark; a
    // rebuild of the booked list clears their refresh mark (it brought the user rows up to date).
    RuleList getRules() const override { return m_rules; }
    void setRules(RuleList rules) override;
    void storeEdits() override;
    bool bookingsChanged() const override;
    void clearBookingsChanged() override;
    bool ruleEditMark() const override { return m_ruleEdit; }
    void clearRuleEditMark() override { m_ruleEdit = false; }
    bool modifiedMark() const override { return m_modified; }
    void clearModifiedMark() override { m_modified = false; }
    void rebuildBookedList() override;
    void wakeReminders() override;
    // Reminds at once of the booked programmes that began while nothing reminded (by the applied
    // rules and the listings' marks), then wakes the reminders.
    void catchUpReminders();

    // The buttons' actions.
    void addRule();
    void deleteRule();
    void renameRule();
    void applyRules();

    // The rule whose fields are shown, or -1.
    int currentRule() const { return m_current; }
    // The rules the booked list was last built from (or that were last set), whatever was added,
    // deleted, renamed, switched or typed since.
    const RuleList& appliedRules() const { return m_appliedRules; }

    CheckListBoxEx* ruleList() const { return m_ruleList; }
    QLineEdit* programEdit() const { return m_programEdit; }
    TimeEdit* fromEdit() const { return m_fromEdit; }
    TimeEdit* toEdit() const { return m_toEdit; }
    QComboBox* channelCombo() const { return m_channelCombo; }
    QPushButton* button(Button which) const { return m_buttons[static_cast<std::size_t>(which)]; }
    QLabel* countLabel() const { return m_countLabel; }
    ContainerWindow* bookedContainer() const { return m_container; }
    ProgramListBox* bookedListBox() const { return m_bookedListBox; }
    const DialogUnits& dialogUnits() const { return m_units; }
    const ScreenScale& screenScale() const { return m_scale; }

    // Texts of the page.
    static QString deleteQuestion(const QString& name);
    static QString searchingText();

Q_SIGNALS:
    // 应用 rebuilt the booked list from the rules as they stand.
    void rulesApplied();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Placed {
        QWidget* widget;
        QRect initial;
        bool rightAnchored;
    };

    void createControls();
    void fillChannels();
    QLabel* addLabel(const QString& text, int id, const QRect& place, bool rightAnchored);
    void place(QWidget* widget, const QRect& initial, bool rightAnchored);
    void layoutControls();
    int bookedExtent(const std::vector<EntryPtr>& rows) const;

    // Shows the selected rule's fields (the defaults when none is selected); not an edit.
    void showSelectedRule();
    void selectRuleQuietly(int row);
    void ruleSelectionChanged();
    void fieldEdited();
    void ruleChecked(int row, bool on);
    void storeEditsInto(int index);

    ChannelCatalog& m_catalog;
    BookedList& m_bookedList;
    ReminderService& m_reminders;
    BookingsChangedFlag& m_listingsFlag;
    MessageBoxes& m_boxes;
    ScreenScale m_scale;
    DialogUnits m_units;

    CheckListBoxEx* m_ruleList = nullptr;
    QLineEdit* m_programEdit = nullptr;
    TimeEdit* m_fromEdit = nullptr;
    TimeEdit* m_toEdit = nullptr;
    QComboBox* m_channelCombo = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    QLabel* m_countLabel = nullptr;
    ContainerWindow* m_container = nullptr;
    ProgramListBox* m_bookedListBox = nullptr;
    std::unique_ptr<BookedListBoxView> m_view;
    std::vector<Placed> m_placed;
    QSize m_initialSize;

    RuleList m_rules;
    RuleList m_appliedRules;
    int m_current = -1;
    bool m_ruleEdit = false;
    bool m_modified = false;
    // Set while the page itself changes the rule list or the fields.
    bool m_quiet = false;
    // A channel name from the rules file that no combo entry begins with: kept as it is on store
    // until the user chooses a channel.
    std::optional<QString> m_unmatchedChannel;
};

} // namespace qarlin::gui
