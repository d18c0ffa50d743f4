#pragma once

#include <QColor>
#include <QWidget>

namespace qarlin::gui {

// A plain widget holding one child control (its first child widget) inside a one-pixel frame: the
// child is kept at (1, 1) with the size of the container less 2 × 2, and the keyboard focus given
// to the container goes on to the child. The child's signals and messages stay with the child:
// the container handles none of them.
class ContainerWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ContainerWindow(QWidget* parent = nullptr);

    static constexpr QColor frameColor{24, 81, 132};

    // The managed child: the first child widget, or null.
    QWidget* child() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void placeChild();
};

} // namespace qarlin::gui
