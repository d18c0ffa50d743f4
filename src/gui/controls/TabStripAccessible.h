#pragma once

#include <QAccessibleWidget>

#include <vector>

class QTabBar;

namespace qarlin::gui {

// What screen readers see of a tab strip that hosts widgets (the frame's pages, the day lists):
// first its tabs, each named by its label, selected when current and pressable, then its child
// widgets. Qt's own interface for a tab bar lists only the tabs and its scroll buttons, which
// would leave the pages and lists out of the accessibility tree.
class TabStripAccessible final : public QAccessibleWidget {
public:
    explicit TabStripAccessible(QTabBar* strip);
    ~TabStripAccessible() override;

    // Makes every TabCtrlBase answer with this interface (once per process; idempotent).
    static void install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QTabBar* strip() const;
    int tabCount() const;

    mutable std::vector<QAccessible::Id> m_tabIds;
};

} // namespace qarlin::gui
