#pragma once

#include <QColor>
#include <QTreeWidget>

class QTreeView;

namespace qarlin::gui {

// A tree that keeps all of its own behaviour and drawing, except that whatever it paints in the
// window colour (the palette's base role: the empty area, row backgrounds, the insides of its
// expand boxes) shows the light-yellow tint instead. Selection highlight and text colours stay.
class TintedTreeView final : public QTreeWidget {
    Q_OBJECT

public:
    explicit TintedTreeView(QWidget* parent = nullptr);

    // Tints an existing tree the same way. False when there is none.
    static bool attach(QTreeView* tree);

    static constexpr QColor tint{255, 255, 198};
};

} // namespace qarlin::gui
