#include "gui/app/FocusNavigator.h"

#include "gui/app/MainFrame.h"
#include "gui/booking/BookingPage.h"
#include "gui/booking/TimeEdit.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/ContainerWindow.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace qarlin::gui {

namespace {

using Kind = FocusNavigator::Kind;

struct KindOfClass {
    const QMetaObject* type;
    Kind kind;
};

// The kinds by class, most derived first. The command buttons of the pages are push buttons
// painted by a GradientButton, so they are buttons as every QAbstractButton is.
const std::array<KindOfClass, 14> kindTable{{
    {&ProgramListBox::staticMetaObject, Kind::List},
    {&CheckListBoxEx::staticMetaObject, Kind::List},
    {&QListView::staticMetaObject, Kind::List},
    {&TintedTreeView::staticMetaObject, Kind::Tree},
    {&QTreeView::staticMetaObject, Kind::Tree},
    {&TimeEdit::staticMetaObject, Kind::Edit},
    {&QLineEdit::staticMetaObject, Kind::Edit},
    {&DayTabControl::staticMetaObject, Kind::TabStrip},
    {&PageTabControl::staticMetaObject, Kind::TabStrip},
    {&QTabBar::staticMetaObject, Kind::TabStrip},
    {&QComboBox::staticMetaObject, Kind::ComboBox},
    {&QAbstractButton::staticMetaObject, Kind::Button},
    {&MainFrame::staticMetaObject, Kind::Frame},
    {&ContainerWindow::staticMetaObject, Kind::Container},
}};

enum class Outcome { Move, Placed, Neither };

// Shift+Tab walks the Tab order the other way.
bool isBackwards(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Backtab;
}

// The control of `parent` that `widget` belongs to: its outermost ancestor below `parent` that is
// a control of a known kind or takes the focus by Tab itself. Plain holders in between (a page
// inside the page tab strip) are looked through, as the tab order of a dialog looks through its
// child dialogs; a control's own children (the lists of the day tab strip) are not.
// The command bar stands for the soft-key bar, which is no control of the frame: its buttons are
// not in the tab order.
QWidget* controlOf(const QWidget* parent, QWidget* widget) {
    QWidget* control = nullptr;
    for (QWidget* w = widget; w != nullptr && w != parent; w = w->parentWidget()) {
        if (qobject_cast<QToolBar*>(w) != nullptr)
            return nullptr;
        if (FocusNavigator::kindOf(w) != Kind::Other || (w->focusPolicy() & Qt::TabFocus) != 0)
            control = w;
    }
    return control;
}

bool takesTabFocus(const QWidget* parent, const QWidget* widget) {
    return widget->isVisibleTo(parent) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// A shown, enabled control that takes the focus by Tab; a container is one when its control is.
bool isTabStop(const QWidget* parent, const QWidget* control) {
    if (const auto* container = qobject_cast<const ContainerWindow*>(control)) {
        const QWidget* child = container->child();
        if (!control->isVisibleTo(parent) || !control->isEnabled())
            return false;
        return takesTabFocus(parent, control) || (child != nullptr && takesTabFocus(parent, child));
    }
    return takesTabFocus(parent, control);
}

// The controls of `parent` in tab order (the focus chain), each once; `focused` among them.
QList<QWidget*> controlsInTabOrder(QWidget* parent, QWidget* focused) {
    QList<QWidget*> controls;
    for (QWidget* w = parent->nextInFocusChain(); w != nullptr && w != parent; w = w->nextInFocusChain()) {
        if (!parent->isAncestorOf(w))
            continue;
        QWidget* control = w == focused ? w : controlOf(parent, w);
        if (control != nullptr && !controls.contains(control))
            controls.append(control);
    }
    return controls;
}

// The tab stop before or after `w` in `parent`'s tab order; `parent` itself when `w` is the first
// (last) one or the only one. From a control that is no tab stop the search wraps around.
QWidget* neighbourInTabOrder(QWidget* parent, QWidget* w, bool backwards) {
    const QList<QWidget*> order = controlsInTabOrder(parent, w);
    const qsizetype n = order.size();
    const qsizetype at = order.indexOf(w);
    if (at < 0)
        return parent;
    const bool wIsTabStop = isTabStop(parent, w);
    for (qsizetype step = 1; step < n; ++step) {
        qsizetype i = backwards ? at - step : at + step;
        if (i < 0 || i >= n) {
            if (wIsTabStop)
                return parent;
            i = (i + n) % n;
        }
        if (isTabStop(parent, order[i]))
            return order[i];
    }
    return parent;
}

QWidget* firstTabStopUnder(QWidget* parent) {
    for (QWidget* control : controlsInTabOrder(parent, nullptr))
        if (isTabStop(parent, control))
            return control;
    return nullptr;
}

// A container stands for its control.
QWidget* focusTargetOf(QWidget* widget) {
    if (auto* container = qobject_cast<ContainerWindow*>(widget))
        if (QWidget* child = container->child())
            return child;
    return widget;
}

int selectedRow(const QAbstractItemView& view) {
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// A list without a selection gets the row at its top edge selected.
void selectTopRowIfNone(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view == nullptr || FocusNavigator::kindOf(widget) != Kind::List || view->model() == nullptr ||
        selectedRow(*view) >= 0)
        return;
    const QAbstractItemModel& model = *view->model();
    const int rows = model.rowCount(view->rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, view->rootIndex());
        if (view->visualRect(index).bottom() >= 0 || row == rows - 1) {
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

Outcome judgeList(const QListView& list, int key) {
    const int rows = list.model() != nullptr ? list.model()->rowCount(list.rootIndex()) : 0;
    const int selection = selectedRow(list);
    const QScrollBar& bar = *list.horizontalScrollBar();
    bool moves = false;
    switch (key) {
    case Qt::Key_Up:
        moves = selection == 0 || rows == 0;
        break;
    case Qt::Key_Down:
        moves = selection == rows - 1 || rows == 0;
        break;
    case Qt::Key_Left:
        moves = bar.value() <= bar.minimum();
        break;
    case Qt::Key_Right:
        // Nothing to scroll (the rows fit the viewport), or scrolled fully right.
        moves = bar.maximum() <= bar.minimum() || bar.value() >= bar.maximum();
        break;
    default:
        break;
    }
    return moves ? Outcome::Move : Outcome::Neither;
}

Outcome judgeTree(const QTreeView& tree, int key) {
    const QModelIndexList selected = tree.selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return Outcome::Neither;
    const QModelIndex item = selected.front();
    const QAbstractItemModel& model = *tree.model();
    const bool hasChildren = model.hasChildren(item);
    const bool expanded = hasChildren && tree.isExpanded(item);
    const bool topLevel = !item.parent().isValid();
    bool moves = false;
    switch (key) {
    case Qt::Key_Up:
        moves = topLevel && item.row() == 0;
        break;
    case Qt::Key_Down: {
        // The last item of the expanded tree: not open, and no next sibling on the way up.
        moves = !expanded;
        for (QModelIndex i = item; moves && i.isValid(); i = i.parent())
            moves = i.row() + 1 >= model.rowCount(i.parent());
        break;
    }
    case Qt::Key_Left:
        moves = topLevel && !expanded;
        break;
    case Qt::Key_Right:
        moves = !hasChildren || expanded;
        break;
    default:
        break;
    }
    return moves ? Outcome::Move : Outcome::Neither;
}

Outcome judgeEdit(const QLineEdit& edit, int key) {
    const bool selection = edit.hasSelectedText();
    const int start = selection ? edit.selectionStart() : edit.cursorPosition();
    const int end = selection ? edit.selectionEnd() : edit.cursorPosition();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return Outcome::Move;
    case Qt::Key_Left:
        return start == 0 ? Outcome::Move : Outcome::Neither;
    case Qt::Key_Right:
        return edit.text().isEmpty() || end == edit.text().length() ? Outcome::Move : Outcome::Neither;
    default:
        return Outcome::Neither;
    }
}

bool isTabKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

Outcome judgeTabStrip(QTabBar& tabs, int key) {
    switch (key) {
    case Qt::Key_Left:
        return tabs.currentIndex() == 0 ? Outcome::Move : Outcome::Neither;
    case Qt::Key_Right:
        return tabs.currentIndex() == tabs.count() - 1 ? Outcome::Move : Outcome::Neither;
    case Qt::Key_Down:
        // Down enters the strip's page or list; a strip without one is left like by Tab.
        if (QWidget* entry = firstTabStopUnder(&tabs)) {
            focusTargetOf(entry)->setFocus(Qt::TabFocusReason);
            return Outcome::Placed;
        }
        return Outcome::Move;
    default:
        return Outcome::Move;
    }
}

// Whether an arrow key acts inside `w` (neither), moves the focus, or has already placed it.
Outcome judge(QWidget* w, Kind kind, int key, MainFrame& frame) {
    switch (kind) {
    case Kind::List:
        return judgeList(*static_cast<QListView*>(w), key);
    case Kind::Tree:
        return judgeTree(*static_cast<QTreeView*>(w), key);
    case Kind::Edit:
        return judgeEdit(*static_cast<QLineEdit*>(w), key);
    case Kind::TabStrip:
        return judgeTabStrip(*static_cast<QTabBar*>(w), key);
    case Kind::ComboBox:
        // An open list keeps its arrows.
        return static_cast<QComboBox*>(w)->view()->isVisible() ? Outcome::Neither : Outcome::Move;
    case Kind::Button:
        return Outcome::Move;
    case Kind::Frame:
        frame.pageTabs().setFocus(Qt::TabFocusReason);
        return Outcome::Placed;
    case Kind::Container:
    case Kind::Other:
        break;
    }
    return Outcome::Neither;
}

} // namespace

FocusNavigator::Kind FocusNavigator::kindOf(const QWidget* widget) {
    if (widget == nullptr)
        return Kind::Other;
    for (const KindOfClass& entry : kindTable)
        if (widget->metaObject()->inherits(entry.type))
            return entry.kind;
    return Kind::Other;
}

bool FocusNavigator::isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool FocusNavigator::isInertAccelerator(QKeyCombination keys) {
    static constexpr std::array<Qt::Key, 6> inert{Qt::Key_N, Qt::Key_O, Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V};
    return keys.keyboardModifiers() == Qt::ControlModifier &&
           std::find(inert.begin(), inert.end(), keys.key()) != inert.end();
}

FocusNavigator::FocusNavigator(MainFrame& frame) : m_frame(frame) {}

bool FocusNavigator::navigate(QWidget* focused, int key) {
    if (focused == nullptr || !isNavigationKey(key))
        return false;
    QWidget* w = focused;
    QWidget* p = w->parentWidget();
    const Kind kind = kindOf(w);
    Outcome outcome = isTabKey(key) ? Outcome::Move : judge(w, kind, key, m_frame);
    // The list's container stands for the list, also for Tab (else Tab would climb to the
    // container and come straight back into its list).
    if (kind == Kind::List && qobject_cast<ContainerWindow*>(p) != nullptr) {
        w = p;
        p = w->parentWidget();
    }
    if (outcome == Outcome::Neither)
        return false;
    if (outcome == Outcome::Placed) {
        selectTopRowIfNone(QApplication::focusWidget());
        return true;
    }
    if (p == nullptr)
        return false;
    QWidget* target = neighbourInTabOrder(p, w, isBackwards(key));
    if (target == w)
        target = p;
    if (target == &m_frame.previewPage() || target == &m_frame.bookingPage() || target == &m_frame)
        target = &m_frame.pageTabs();
    target = focusTargetOf(target);
    selectTopRowIfNone(target);
    target->setFocus(isBackwards(key) ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

} // namespace qarlin::gui
