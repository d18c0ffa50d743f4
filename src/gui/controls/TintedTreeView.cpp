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

TintedTreeView::TintedTreeView(QWidget* parent) : QTreeWidget(parent) {
    applyTint(*viewport());
    applyTint(*this);
}

bool TintedTreeView::attach(QTreeView* tree) {
    if (tree == nullptr)
        return false;
    applyTint(*tree->viewport());
    applyTint(*tree);
    return true;
}

} // namespace qarlin::gui
