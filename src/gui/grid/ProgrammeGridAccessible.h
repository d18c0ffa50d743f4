#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace qarlin::gui {

class ProgrammeGridView;

// What screen readers see of the grid: a list of its cells, line by line, each read as a
// programme list's row with the channel's name first, selected and focused where the keyboard
// stands. The cells have no objects of their own; their interfaces are made on demand and
// dropped when the grid shows another day.
class ProgrammeGridAccessible final : public QAccessibleWidget {
public:
    explicit ProgrammeGridAccessible(ProgrammeGridView* view);
    ~ProgrammeGridAccessible() override;

    // Makes every ProgrammeGridView answer with this interface (once per process).
    static void install();
    // The grid's cells were replaced: the interfaces of the old ones go.
    static void cellsReplaced(ProgrammeGridView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    ProgrammeGridView* view() const;
    void dropCells();

    mutable std::vector<QAccessible::Id> m_cellIds;
};

} // namespace qarlin::gui
