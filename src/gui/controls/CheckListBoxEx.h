#pragma once

#include "gui/controls/ScreenScale.h"

#include <QListWidget>
#include <QPixmap>

namespace qarlin::gui {

// A single-column list whose rows each carry a two-state check mark, drawn as a box image at the
// row's left edge before the row text. One state per row is kept in step with the rows (new rows
// start ticked). A tap on the box toggles it without touching the selection; Space and Enter
// toggle the selected row and then reach the list as usual. Every toggle by the user is reported
// as checkChanged (the row and its new state), synchronously; setCheck reports nothing.
class CheckListBoxEx final : public QListWidget {
    Q_OBJECT

public:
    explicit CheckListBoxEx(const ScreenScale& scale, QWidget* parent = nullptr);
    ~CheckListBoxEx() override;

    // Row operations with the list box results: the new row's index, or the remaining row
    // count; -1 when the row cannot be added or does not exist. insertString with index -1
    // appends.
    int addString(const QString& text);
    int insertString(int index, const QString& text);
    int deleteString(int index);

    // Sets row `index` to `state` (0 clear, any other ticked) without notification; ignored for
    // rows that do not exist. Repaints the row only when the state changes.
    void setCheck(int index, int state);
    // The state of row `index`, or -1 when there is no such row.
    int check(int index) const;
    int stateCount() const { return count(); }

    // Where row `index` draws its box, in viewport coordinates; empty for rows without a state.
    QRect markRect(int index) const;
    // The selected row, or -1.
    int selectedRow() const;

    const ScreenScale& screenScale() const { return m_scale; }
    const QPixmap& tickedIcon() const { return m_tickedIcon; }
    const QPixmap& clearIcon() const { return m_clearIcon; }

Q_SIGNALS:
    void checkChanged(int index, bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle(int row);
    // Stores a row's new state and tells the accessibility bridge.
    void storeCheck(int row, bool on);

    ScreenScale m_scale;
    QPixmap m_tickedIcon;
    QPixmap m_clearIcon;
    bool m_inDoubleClick = false;
};

} // namespace qarlin::gui
