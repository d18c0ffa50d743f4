/*
 * Presents the grid's cells to assistive technology as one flat list. The grid's interface makes a
 * cell's interface when it is first asked for, registers it with QAccessible and keeps its id at
 * the cell's flat index; the cell then reads its text, place and state from the view at each
 * query. When the view takes a new grid it calls cellsReplaced, which deletes the registered cells
 * before it announces the reorder, since their indexes would now name other programmes.
 */
#include "gui/grid/ProgrammeGridAccessible.h"

#include "gui/controls/AccessibleEvents.h"
#include "gui/grid/ProgrammeGridView.h"

#include <QPointer>
#include <QScrollBar>

namespace qarlin::gui {

namespace {

// One programme cell: a list item of the grid, known by its flat index.
class GridCellAccessible final : public QAccessibleInterface {
public:
    GridCellAccessible(ProgrammeGridView* view, int index) : m_view(view), m_index(index) {}

    // The guarded pointer turns null when the view is destroyed, and the index can lie past the
    // end of a smaller grid. The text, rectangle and state queries check this before they touch
    // the view.
    bool isValid() const override { return m_view != nullptr && m_index < m_view->cellCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() != nullptr ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        const auto [line, cell] = m_view->cellOfFlatIndex(m_index);
        return t == QAccessible::Name ? m_view->cellText(line, cell) : m_view->toolTipText(line, cell);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const auto [line, cell] = m_view->cellOfFlatIndex(m_index);
        const QRect r = m_view->viewportRect(line, cell);
        return {m_view->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        const auto [line, cell] = m_view->cellOfFlatIndex(m_index);
        const bool current = line == m_view->position().line && cell == m_view->position().cell;
        state.selectable = true;
        state.focusable = true;
        state.selected = current;
        state.focused = current && m_view->hasFocus();
        // A cell scrolled out of the viewport stays a child of the list and is reported as
        // invisible instead.
        state.invisible =
            !m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->viewportRect(line, cell));
        return state;
    }

private:
    QPointer<ProgrammeGridView> m_view;
    int m_index;
};

QAccessibleInterface* gridFactory(const QString& key, QObject* object) {
    auto* view = qobject_cast<ProgrammeGridView*>(object);
    // Qt asks factories by class name, going up through an object's base classes, so the key must
    // be the view's own class and not merely one of its bases.
    if (view == nullptr || key != QLatin1StringView(view->metaObject()->className()))
        return nullptr;
    return new ProgrammeGridAccessible(view);
}

} // namespace

ProgrammeGridAccessible::ProgrammeGridAccessible(ProgrammeGridView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

ProgrammeGridAccessible::~ProgrammeGridAccessible() {
    dropCells();
}

void ProgrammeGridAccessible::install() {
    // A static local is initialised once, so each view's constructor can call this without
    // installing the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ProgrammeGridAccessible::cellsReplaced(ProgrammeGridView* view) {
    // Only an interface that exists already holds cells; asking for one would make it.
    if (!QAccessible::isActive())
        return;
    if (auto* grid = dynamic_cast<ProgrammeGridAccessible*>(QAccessible::queryAccessibleInterface(view)))
        grid->dropCells();
    announceChange(view, QAccessible::ObjectReorder, -1);
}

void ProgrammeGridAccessible::dropCells() {
    // Deleting through QAccessible also takes the id out of its registry. A pointer got from
    // child() must not be used after this.
    for (const QAccessible::Id id : m_cellIds)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    m_cellIds.clear();
}

ProgrammeGridView* ProgrammeGridAccessible::view() const {
    return static_cast<ProgrammeGridView*>(widget());
}

int ProgrammeGridAccessible::childCount() const {
    return view()->cellCount();
}

QAccessibleInterface* ProgrammeGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // An id of 0 marks a cell not asked for yet. With 500 cells and a first request for index 7,
    // one interface is made and 499 entries stay 0.
    if (m_cellIds.size() < static_cast<std::size_t>(childCount()))
        m_cellIds.resize(static_cast<std::size_t>(childCount()), 0);
    QAccessible::Id& id = m_cellIds[static_cast<std::size_t>(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new GridCellAccessible(view(), index));
    return QAccessible::accessibleInterface(id);
}

int ProgrammeGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr)
        return -1;
    // Looks through the interfaces already made and creates none; the place in the table is the
    // same flat index that child() takes.
    for (std::size_t i = 0; i < m_cellIds.size(); ++i)
        if (m_cellIds[i] != 0 && QAccessible::accessibleInterface(m_cellIds[i]) == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* ProgrammeGridAccessible::focusChild() const {
    const int flat = view()->flatIndex(view()->position().line, view()->position().cell);
    return view()->hasFocus() && flat >= 0 ? child(flat) : nullptr;
}

QAccessibleInterface* ProgrammeGridAccessible::childAt(int x, int y) const {
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto [line, cell] = view()->cellAtPoint(local);
    // A point outside the time area or on no cell gives the flat index -1, for which child()
    // returns null.
    return child(view()->flatIndex(line, cell));
}

} // namespace qarlin::gui
