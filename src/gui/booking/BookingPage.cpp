/*
 * Builds the booking page and carries its rules from the fields to the booked list. The fields
 * edit the rule at m_current; storeEditsInto() writes them back not at each key press but on
 * actions such as a selection change, adding or applying. Applying hands m_rules to the booked
 * list and keeps a copy in m_appliedRules, from which later rebuilds for favourites and the
 * reminders work, so unapplied edits stay out of them. The booked list answers through m_view into
 * the list box and the count label. While m_quiet is set, the slots for selection and fields
 * ignore changes the page makes itself.
 */
#include "gui/booking/BookingPage.h"

#include "gui/MessageBoxes.h"
#include "gui/booking/TimeEdit.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/ContainerWindow.h"
#include "gui/controls/GradientButton.h"
#include "gui/controls/TabStops.h"
#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookedList.h"
#include "core/booking/ReminderService.h"
#include "core/schedule/ChannelCatalog.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

const QString wholeDayFrom = u"00:00"_s;
const QString wholeDayTo = u"23:59"_s;
const QString anyChannel = u"[指定频道]"_s;

// Longest texts the page reads from its fields.
constexpr int maxProgramLength = 255;
constexpr int maxTimeLength = 31;
constexpr int maxNameLength = 255;

QString objectNameFor(int id) {
    return u"control"_s + QString::number(id);
}

} // namespace

BookingPage::BookingPage(ChannelCatalog& catalog, BookedList& bookedList, ReminderService& reminders,
                         BookingsChangedFlag& listingsFlag, MessageBoxes& boxes, QWidget* parent)
    : BookingPage(catalog, bookedList, reminders, listingsFlag, boxes, ScreenScale::screen(), parent) {}

BookingPage::BookingPage(ChannelCatalog& catalog, BookedList& bookedList, ReminderService& reminders,
                         BookingsChangedFlag& listingsFlag, MessageBoxes& boxes, const ScreenScale& scale,
                         QWidget* parent)
    : QWidget(parent), m_catalog(catalog), m_bookedList(bookedList), m_reminders(reminders),
      m_listingsFlag(listingsFlag), m_boxes(boxes), m_scale(scale), m_units(scale.dialogFont(9)) {
    setObjectName(u"BookingPage"_s);
    setFont(m_scale.dialogFont(9));
    setAutoFillBackground(true);
    // The base for layoutControls(), which measures growth against this size; resizing must not
    // change it.
    m_initialSize = QSize(m_units.x(templateWidth), m_units.y(templateHeight));
    createControls();
    fillChannels();
    // Needs the list box and the label from createControls(). The lambda may hold this, as the
    // page owns the view.
    m_view = std::make_unique<BookedListBoxView>(
        *m_bookedListBox, *m_countLabel, [this](const std::vector<EntryPtr>& rows) { return bookedExtent(rows); });
    m_bookedList.setView(m_view.get());
    resize(m_initialSize);
    // A hidden widget gets its resize event only when it is shown, so the first layout is done by
    // hand.
    layoutControls();
    showSelectedRule();
}

BookingPage::~BookingPage() {
    // The reminder thread ends before the rows it reads go; stopping also empties the list.
    m_reminders.stopReminders();
    // The booked list does not belong to the page, so it has to let go of the view before m_view
    // is destroyed.
    m_bookedList.setView(nullptr);
}

void BookingPage::initialise() {
    m_reminders.startReminders();
}

QString BookingPage::deleteQuestion(const QString& name) {
    return u"确实要删除\""_s + name + u"\"吗？"_s;
}

QString BookingPage::searchingText() {
    return u"正在检索节目..."_s;
}

// ---- controls and layout ------------------------------------------------------------------

QLabel* BookingPage::addLabel(const QString& text, int id, const QRect& where, bool rightAnchored) {
    // Labels paint no background of their own: those of the upper area stand on the page's colour,
    // the others on the page's default background.
    auto* label = new QLabel(text, this);
    label->setObjectName(id > 0 ? objectNameFor(id) : QString());
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    place(label, where, rightAnchored);
    return label;
}

// Records the starting rectangle with the widget. layoutControls() works out each later position
// from it and not from the current geometry, so repeated resizing adds up no error.
void BookingPage::place(QWidget* widget, const QRect& initial, bool rightAnchored) {
    widget->setGeometry(initial);
    m_placed.push_back({widget, initial, rightAnchored});
}

void BookingPage::createControls() {
    const DialogUnits& du = m_units;

    const QLabel* rulesLabel = addLabel(u"预订列表"_s, RulesLabelId, du.rect(1, 1, 46, 8), false);
    m_ruleList = new CheckListBoxEx(m_scale, this);
    m_ruleList->setObjectName(objectNameFor(RuleListId));
    // Lists take no name from a buddy label: they are named by their labels' texts.
    m_ruleList->setAccessibleName(rulesLabel->text());
    m_ruleList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ruleList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ruleList->setFocusPolicy(Qt::StrongFocus);
    // Entered without place(): layoutControls() gives the list its geometry at the end of the
    // constructor. Its rectangle is in scaled pixels, not in dialog units like its neighbours'.
    m_placed.push_back(
        {m_ruleList, QRect(m_scale.scaleX(2), m_scale.scaleY(17), m_scale.scaleX(85), m_scale.scaleY(88)), false});

    // The field's label goes with its field to the right edge, so it always stands above it.
    QLabel* programLabel = addLabel(u"节目名称:"_s, 0, du.rect(61, 1, 62, 8), true);
    m_programEdit = new QLineEdit(this);
    m_programEdit->setObjectName(objectNameFor(ProgramEditId));
    // Each field is its label's buddy, which names it for screen readers (the texts hold no
    // mnemonic, so no shortcut comes with it).
    programLabel->setBuddy(m_programEdit);
    place(m_programEdit, du.rect(61, 11, 92, 13), true);

    QLabel* fromLabel = addLabel(u"从"_s, FromLabelId, du.rect(61, 29, 10, 8), true);
    m_fromEdit = new TimeEdit(this);
    m_fromEdit->setObjectName(objectNameFor(FromEditId));
    fromLabel->setBuddy(m_fromEdit);
    place(m_fromEdit, du.rect(75, 27, 28, 12), true);
    QLabel* toLabel = addLabel(u"至"_s, ToLabelId, du.rect(110, 29, 10, 8), true);
    m_toEdit = new TimeEdit(this);
    m_toEdit->setObjectName(objectNameFor(ToEditId));
    toLabel->setBuddy(m_toEdit);
    place(m_toEdit, du.rect(125, 27, 28, 12), true);
    for (TimeEdit* edit : {m_fromEdit, m_toEdit}) {
        edit->setHourLimit(23);
        edit->setMinuteLimit(59);
    }
    m_fromEdit->setText(wholeDayFrom);
    m_toEdit->setText(wholeDayTo);

    QLabel* channelLabel = addLabel(u"频道:"_s, ChannelLabelId, du.rect(61, 45, 24, 8), true);
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(objectNameFor(ChannelComboId));
    // The buddy gives the combo its label relation. Its name is its current text: Qt's bridge on
    // Linux reads a combo's name from there, whatever accessible name the widget is given.
    channelLabel->setBuddy(m_channelCombo);
    // The template's 110 units hold the field and its drop-down list.
    m_channelCombo->setMaxVisibleItems(std::max(1, du.y(110 - 13) / std::max(1, fontMetrics().height())));
    place(m_channelCombo, du.rect(90, 42, 63, 13), true);

    const std::array<QString, 4> texts{u"添加"_s, u"删除"_s, u"改名"_s, u"应用"_s};
    const std::array<int, 4> ids{AddButtonId, DeleteButtonId, RenameButtonId, ApplyButtonId};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The painter of each button; the page owns it as it owns the button.
        auto* gradient = new GradientButton(m_scale, this);
        gradient->setBackColor(upperColor);
        // Steps of 23 units for buttons 22 wide leave a gap of one: the left edges are 61, 84, 107
        // and 130.
        const int left = 61 + 23 * static_cast<int>(i);
        QPushButton* button = gradient->create(this, du.rect(left, 58, 22, 13), texts[i]);
        button->setObjectName(objectNameFor(ids[i]));
        button->setFocusPolicy(Qt::StrongFocus);
        m_placed.push_back({button, button->geometry(), true});
        m_buttons[i] = button;
    }

    const QLabel* bookedLabel = addLabel(u"全部预订节目:"_s, BookedLabelId, du.rect(1, 75, 76, 8), false);
    m_countLabel = addLabel(BookedList::countText(0), CountLabelId, du.rect(81, 75, 74, 8), true);
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Not entered in m_placed: its height follows the page's, so layoutControls() sizes it on its
    // own.
    m_container = new ContainerWindow(this);
    m_container->setObjectName(objectNameFor(ContainerId));
    // The list inside is the tab stop: a container in the tab chain before its own list would
    // send Shift+Tab from the list straight back into it.
    m_container->setFocusPolicy(Qt::NoFocus);
    m_bookedListBox = new ProgramListBox(m_bookedList.clock(), m_scale, m_container);
    m_bookedListBox->setObjectName(objectNameFor(BookedListId));
    m_bookedListBox->setAccessibleName(bookedLabel->text());
    m_bookedListBox->setFocusPolicy(Qt::StrongFocus);

    // The rule list after its label, the buttons after the channel, the booked list last.
    QWidget* order[] = {m_ruleList,   m_programEdit, m_fromEdit,   m_toEdit,     m_channelCombo,
                        m_buttons[0], m_buttons[1],  m_buttons[2], m_buttons[3], m_bookedListBox};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(m_ruleList, &QListWidget::itemSelectionChanged, this, &BookingPage::ruleSelectionChanged);
    connect(m_ruleList, &CheckListBoxEx::checkChanged, this, &BookingPage::ruleChecked);
    for (QLineEdit* edit : {m_programEdit, static_cast<QLineEdit*>(m_fromEdit), static_cast<QLineEdit*>(m_toEdit)}) {
        // QLineEdit emits textEdited for the user's typing but not for setText(), so filling the
        // fields from a rule does not mark them as edited.
        connect(edit, &QLineEdit::textEdited, this, &BookingPage::fieldEdited);
        // Enter in a field presses the page's default button, 应用.
        connect(edit, &QLineEdit::returnPressed, button(Button::Apply), &QAbstractButton::click);
    }
    // activated comes from a choice by the user, not from setCurrentIndex(), and also when the
    // same entry is picked again. Such a choice replaces a channel name that had no entry.
    connect(m_channelCombo, &QComboBox::activated, this, [this] {
        m_unmatchedChannel.reset();
        fieldEdited();
    });
    connect(button(Button::Add), &QAbstractButton::clicked, this, &BookingPage::addRule);
    connect(button(Button::Delete), &QAbstractButton::clicked, this, &BookingPage::deleteRule);
    connect(button(Button::Rename), &QAbstractButton::clicked, this, &BookingPage::renameRule);
    connect(button(Button::Apply), &QAbstractButton::clicked, this, &BookingPage::applyRules);
}

void BookingPage::fillChannels() {
    // This has to stay entry 0: storeEditsInto() reads index 0 as no channel and takes names from
    // index 1 on, the favourites entry included.
    m_channelCombo->addItem(anyChannel);
    m_channelCombo->addItem(favouriteChannels);
    m_catalog.forEachChannel([this](const Channel& channel) { m_channelCombo->addItem(channel.displayName); });
    m_channelCombo->setCurrentIndex(0);
}

int BookingPage::bookedExtent(const std::vector<EntryPtr>& rows) const {
    // As the list draws its rows: mark, channel column, time column, title.
    const QFontMetrics metrics = m_bookedListBox->fontMetrics();
    // The channel column is measured for each row, so the longest title need not give the widest
    // row: a title of 200 with a column of 60 makes 260, one of 180 with a column of 90 makes 270.
    // With no rows only the fixed parts remain, 1 + 14 + 2 + 5 + 86 = 108 before scaling.
    int widest = 0;
    for (const EntryPtr& row : rows) {
        const int channel = m_bookedListBox->channelColumnWidth(metrics.horizontalAdvance(row->channelLabel));
        widest = std::max(widest, metrics.horizontalAdvance(row->title) + channel);
    }
    return widest + m_scale.scaleX(1) + m_scale.scaleX(14) + m_scale.scaleX(2) + m_scale.scaleX(5) + m_scale.scaleX(86);
}

void BookingPage::layoutControls() {
    // Negative when the page is narrower than at the start. On a page 40 pixels wider,
    // right-anchored controls move right by 40, the rule list grows by 40 and the other placed
    // ones stay where they were.
    const int dw = width() - m_initialSize.width();
    for (const Placed& placed : m_placed) {
        QRect r = placed.initial;
        if (placed.rightAnchored)
            r.translate(dw, 0);
        else if (placed.widget == m_ruleList)
            r.setWidth(std::max(0, r.width() + dw));
        placed.widget->setGeometry(r);
    }
    // The booked list fills the page below the labels over it; with a font taller than the
    // template's it moves down so that it does not cover them.
    const int top = std::max(m_scale.scaleY(127), m_units.y(75 + 8) + m_scale.scaleY(2));
    m_container->setGeometry(m_scale.scaleX(1), top, std::max(0, width() - m_scale.scaleX(2)),
                             std::max(0, height() - top - m_scale.scaleY(1)));
}

void BookingPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void BookingPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect add = button(Button::Add)->geometry();
    // QRect::bottom() is top + height - 1, so the + 1 makes the band take in the button's last
    // pixel row before the margin is added.
    painter.fillRect(QRect(0, 0, width(), add.bottom() + 1 + m_scale.scaleY(2)), upperColor);
    // A frame of one (scaled) pixel just outside the rule list.
    const int pen = std::max(1, m_scale.scaleX(1));
    const QRect list = m_ruleList->geometry();
    const QRect outer = list.adjusted(-pen, -pen, pen, pen);
    // The top and bottom strips include the corners; the side strips are only as high as the list.
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), pen), frameColor);
    painter.fillRect(QRect(outer.left(), list.bottom() + 1, outer.width(), pen), frameColor);
    painter.fillRect(QRect(outer.left(), list.top(), pen, list.height()), frameColor);
    painter.fillRect(QRect(list.right() + 1, list.top(), pen, list.height()), frameColor);
}

void BookingPage::focusInEvent(QFocusEvent* event) {
    // The first tab stop of the page takes the focus.
    if (QWidget* next = firstTabStopWithin(*this)) {
        next->setFocus(event->reason());
        return;
    }
    QWidget::focusInEvent(event);
}

// ---- rules --------------------------------------------------------------------------------

void BookingPage::selectRuleQuietly(int row) {
    // The old value is put back instead of false, so a call from a method that is itself quiet
    // does not end that method's quiet early. A row outside the list, such as -1, clears the
    // selection.
    const bool was = m_quiet;
    m_quiet = true;
    if (row >= 0 && row < m_ruleList->count())
        m_ruleList->setCurrentRow(row);
    else
        m_ruleList->clearSelection();
    m_quiet = was;
}

void BookingPage::setRules(RuleList rules) {
    m_rules = std::move(rules);
    // Rules set from outside count as applied at once, so favourites and reminders can work from
    // them before 应用 is first pressed.
    m_appliedRules = m_rules;
    const bool was = m_quiet;
    // A selection signal from the clearing would otherwise reach ruleSelectionChanged(), which
    // could store edits made for an old rule into the new rule of the same index.
    m_quiet = true;
    m_ruleList->clear();
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const int row = m_ruleList->addString(m_rules[i].name);
        m_ruleList->setCheck(row, m_rules[i].use != 0 ? 1 : 0);
    }
    m_quiet = was;
    selectRuleQuietly(0);
    // Set by hand, since the selection above was made quietly.
    m_current = m_rules.empty() ? -1 : 0;
    showSelectedRule();
    m_ruleEdit = false;
}

void BookingPage::showSelectedRule() {
    const bool was = m_quiet;
    m_quiet = true;
    m_unmatchedChannel.reset();
    // Reads the list's selection and not m_current, so the row has to be selected before this is
    // called, and the caller keeps m_current in step.
    const int row = m_ruleList->selectedRow();
    if (row < 0 || row >= static_cast<int>(m_rules.size())) {
        m_programEdit->clear();
        m_fromEdit->setText(wholeDayFrom);
        m_toEdit->setText(wholeDayTo);
        m_channelCombo->setCurrentIndex(0);
    } else {
        const BookingRule& rule = m_rules[static_cast<std::size_t>(row)];
        m_programEdit->setText(rule.program);
        m_fromEdit->setText(rule.from.isEmpty() ? wholeDayFrom : rule.from);
        m_toEdit->setText(rule.to.isEmpty() ? wholeDayTo : rule.to);
        if (rule.channel.isEmpty()) {
            m_channelCombo->setCurrentIndex(0);
        } else {
            // The first entry that begins with the name, ignoring letter case.
            const int entry = m_channelCombo->findText(rule.channel, Qt::MatchStartsWith);
            // A channel without an entry is remembered, and storeEditsInto() writes it back until
            // the user picks another; otherwise an edit of the times alone would lose it.
            if (entry >= 0)
                m_channelCombo->setCurrentIndex(entry);
            else
                m_unmatchedChannel = rule.channel;
        }
    }
    m_quiet = was;
    m_ruleEdit = false;
}

void BookingPage::storeEditsInto(int index) {
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return;
    const int entry = m_channelCombo->currentIndex();
    // The remembered name goes first, then the text of an entry from 1 on; entry 0 and no entry
    // (-1) both give an empty channel.
    const QString channel = m_unmatchedChannel ? *m_unmatchedChannel
                            : entry > 0        ? m_channelCombo->itemText(entry)
                                               : QString();
    storeRuleFields(m_rules[static_cast<std::size_t>(index)], m_programEdit->text().left(maxProgramLength),
                    m_fromEdit->text().left(maxTimeLength), m_toEdit->text().left(maxTimeLength), channel);
}

void BookingPage::storeEdits() {
    // Stores whether or not m_ruleEdit is set, and leaves that mark as it is.
    storeEditsInto(m_current);
}

void BookingPage::fieldEdited() {
    if (m_quiet)
        return;
    // m_ruleEdit says that the fields hold edits not yet stored in the rule at m_current, and is
    // dropped when they are stored or replaced; m_modified says that the set of rules has changed.
    m_ruleEdit = true;
    m_modified = true;
}

void BookingPage::ruleSelectionChanged() {
    if (m_quiet)
        return;
    // The list already has the new selection, but m_current still names the rule being left. Its
    // edits must be stored before m_current moves on and the fields are refilled, or they would be
    // lost.
    if (m_ruleEdit)
        storeEditsInto(m_current);
    m_current = m_ruleList->selectedRow();
    showSelectedRule();
    m_ruleEdit = false;
}

void BookingPage::ruleChecked(int row, bool on) {
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return;
    // The check mark is not one of the fields, so it goes into the rule at once; the booked list
    // sees it at the next rebuild from m_rules.
    m_rules[static_cast<std::size_t>(row)].use = on ? 1 : 0;
    m_modified = true;
}

void BookingPage::addRule() {
    const QString name = nextRuleName(m_rules);
    const int selected = m_ruleList->selectedRow();
    // The fields still belong to the rule selected so far and are emptied for the new one below,
    // so its edits are stored first.
    if (m_ruleEdit && selected >= 0) {
        storeEditsInto(m_current);
        m_ruleEdit = false;
    }
    const bool was = m_quiet;
    m_quiet = true;
    const int row = m_ruleList->addString(name);
    m_quiet = was;
    if (row < 0)
        return;
    // List rows and m_rules share their indexes, so the rule is added only once the list has taken
    // its row. It starts checked, with its other fields empty.
    m_rules.push_back(BookingRule{name, {}, {}, {}, {}, 1});
    selectRuleQuietly(row);
    showSelectedRule();
    m_programEdit->setFocus(Qt::OtherFocusReason);
    m_ruleEdit = false;
    m_modified = true;
    m_current = m_ruleList->selectedRow();
}

void BookingPage::deleteRule() {
    const int row = m_ruleList->selectedRow();
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return;
    // Refers into m_rules, so it must not be used after the erase below.
    const BookingRule& rule = m_rules[static_cast<std::size_t>(row)];
    // The question is skipped only for a rule with nothing to lose. The stored fields alone do not
    // tell: text just typed is still in the controls, which m_ruleEdit shows.
    const bool blank = rule.program.isEmpty() && rule.from.isEmpty() && rule.to.isEmpty() && rule.channel.isEmpty();
    if (!blank || m_ruleEdit) {
        if (!m_boxes.show(this, deleteQuestion(rule.name), u"提示"_s, MessageBoxes::Icon::Information,
                          MessageBoxes::Buttons::OkCancel))
            return;
    }
    const bool was = m_quiet;
    m_quiet = true;
    const int remaining = m_ruleList->deleteString(row);
    m_quiet = was;
    if (remaining < 0)
        return;
    m_rules.erase(m_rules.begin() + row);
    // The rule that moves up into the gap is selected, or the new last one: of 3 rules, deleting
    // row 2 leaves 2 and selects min(2, 1) = 1. Deleting the only rule gives -1, which clears the
    // selection.
    selectRuleQuietly(std::min(row, remaining - 1));
    showSelectedRule();
    // The deleted rule's edits are dropped, not stored: m_current still holds the old index here,
    // which may now belong to the next rule.
    m_ruleEdit = false;
    m_modified = true;
    m_current = m_ruleList->selectedRow();
}

void BookingPage::renameRule() {
    const int row = m_ruleList->selectedRow();
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return;
    const std::optional<QString> answer =
        m_boxes.askText(this, u"改名"_s, u"输入新名称:"_s, m_rules[static_cast<std::size_t>(row)].name);
    // A cancelled box and an empty name both leave the rule as it was.
    if (!answer || answer->isEmpty())
        return;
    const QString name = answer->left(maxNameLength);
    // Edits pending in the fields belong to this rule: they are kept, not dropped with the mark.
    if (m_ruleEdit)
        storeEditsInto(m_current);
    BookingRule& rule = m_rules[static_cast<std::size_t>(row)];
    rule.name = name;
    m_ruleList->item(row)->setText(name);
    m_ruleList->setCheck(row, rule.use != 0 ? 1 : 0);
    m_ruleEdit = false;
    m_modified = true;
}

void BookingPage::applyRules() {
    // The focus comes back to where it was once the page is enabled again.
    const QPointer<QWidget> focus = focusWidget();
    setEnabled(false);
    m_countLabel->setText(searchingText());
    // repaint() paints at once; update() would wait for the event loop, which is not reached
    // before the rebuild below is over.
    m_countLabel->repaint();
    if (m_ruleEdit && m_ruleList->selectedRow() >= 0) {
        storeEditsInto(m_current);
        m_ruleEdit = false;
    }
    rebuildBookedList();
    // Woken after the rebuild, so that the reminders find the new rows.
    wakeReminders();
    // Must come before the focus is given back, as a disabled widget cannot take it.
    setEnabled(true);
    if (focus && isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    Q_EMIT rulesApplied();
}

// ---- booked list --------------------------------------------------------------------------

bool BookingPage::bookingsChanged() const {
    return m_listingsFlag.bookingsUnsaved();
}

void BookingPage::clearBookingsChanged() {
    m_listingsFlag.clearBookingsUnsaved();
}

void BookingPage::rebuildBookedList() {
    m_bookedList.rebuildBookedList(m_rules);
    m_appliedRules = m_rules;
    // Not the same as the page's own clearBookingsChanged(), which calls clearBookingsUnsaved():
    // rebuilding the list is not saving it.
    m_listingsFlag.clearBookingsChanged();
}

void BookingPage::reapplyFavouriteRules() {
    // Only rules on the favourites entry depend on which channels are favourites, so without one
    // the rebuild is spared. The rules last applied are used, and the flag is left alone, unlike
    // in rebuildBookedList().
    if (std::none_of(m_appliedRules.begin(), m_appliedRules.end(),
                     [](const BookingRule& rule) { return rule.channel == favouriteChannels; }))
        return;
    m_bookedList.rebuildBookedList(m_appliedRules);
    wakeReminders();
}

void BookingPage::wakeReminders() {
    m_reminders.wakeReminders();
}

void BookingPage::catchUpReminders() {
    // Given the applied rules, so that a rule still being edited does not set off reminders.
    m_reminders.catchUp(m_catalog, m_appliedRules);
    wakeReminders();
}

void BookingPage::refreshUserRows() {
    m_bookedList.refreshUserRows();
    wakeReminders();
}

void BookingPage::selectPreviousBooking() {
    const int count = m_bookedListBox->count();
    int selection = m_bookedListBox->currentSelection();
    // No selection (-1) and the first row both wrap to the end: with 5 rows, 0 leads to 4 and 3 to
    // 2. In an empty list the result is -1, and the check below leaves the selection alone.
    if (selection <= 0)
        selection = count;
    if (selection - 1 >= 0)
        m_bookedListBox->setCurrentSelection(selection - 1);
}

void BookingPage::selectNextBooking() {
    const int count = m_bookedListBox->count();
    if (count == 0)
        return;
    const int selection = m_bookedListBox->currentSelection();
    // With 5 rows, -1 leads to 0, 2 to 3, and the last row, 4, back to 0.
    m_bookedListBox->setCurrentSelection(selection < 0 || selection >= count - 1 ? 0 : selection + 1);
}

} // namespace qarlin::gui
