#include "gui/controls/TintedTreeView.h"

#include <QTreeView>

namespace qarlin::gui {

namespace {

void applyTint(QWidget& widget) {
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, TintedTreeView::tint);
    widget.setPalette(palette);
}

} // namespace

// The viewport is where the tree paints its items; its scroll bars and header keep their colours.
TintedTreeView::TintedTreeView(QWidget* parent) : QTreeWidget(parent) {
    applyTint(*viewport());
}

bool TintedTreeView::attach(QTreeView* tree) {
    if (tree == nullptr)
        return false;
    applyTint(*tree->viewport());
    return true;
}

} // namespace qarlin::gui
