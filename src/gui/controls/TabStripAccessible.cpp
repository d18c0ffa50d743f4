/*
 * Presents a tab strip to assistive tools as one list of children, with the tabs at the first
 * indexes and the hosted widgets after them. A factory registered with Qt creates the strip's
 * interface on demand. Tab interfaces are made when first asked for and registered with
 * QAccessible; the strip keeps their ids by index and deletes them through these ids. A tab
 * interface stores only its index, so it describes whatever tab is at that position now.
 */
#include "gui/controls/TabStripAccessible.h"

#include "gui/controls/TabCtrlBase.h"

#include <QPointer>
#include <QTabBar>

namespace qarlin::gui {

namespace {

// One tab of a strip: a row of the strip without an object of its own.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* strip, int index) : m_strip(strip), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // The interface stays registered when tabs are removed: index 3 is invalid while three tabs
    // remain and valid again once a fourth is added.
    bool isValid() const override { return m_strip != nullptr && m_index < m_strip->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() != nullptr ? parent()->window() : nullptr; }
    // The query gives null for a null object, so a destroyed strip yields no parent.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_strip.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        // A name set for assistive tools goes before the visible label.
        const QString name = m_strip->accessibleTabName(m_index);
        return name.isEmpty() ? m_strip->tabText(m_index) : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        // tabRect() is in the strip's coordinates, while accessibility rectangles are in screen
        // coordinates.
        const QRect tab = m_strip->tabRect(m_index);
        return {m_strip->mapToGlobal(tab.topLeft()), tab.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.selected = m_index == m_strip->currentIndex();
        // The strip's keyboard focus is on its current tab.
        state.focusable = m_strip->focusPolicy() != Qt::NoFocus;
        state.focused = state.selected && m_strip->hasFocus();
        state.disabled = !m_strip->isTabEnabled(m_index);
        // A tab scrolled out of the strip counts as invisible even while the strip is shown.
        state.invisible = !m_strip->isVisible() || !m_strip->rect().intersects(m_strip->tabRect(m_index));
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction())
            m_strip->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_strip;
    int m_index;
};

QAccessibleInterface* tabStripFactory(const QString& key, QObject* object) {
    auto* strip = qobject_cast<TabCtrlBase*>(object);
    // Qt asks with the object's own class name first and then with those of its base classes.
    // Answering to the first name settles it before the search reaches QTabBar.
    if (strip == nullptr || key != QLatin1StringView(strip->metaObject()->className()))
        return nullptr;
    return new TabStripAccessible(strip);
}

} // namespace

TabStripAccessible::TabStripAccessible(QTabBar* strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}

TabStripAccessible::~TabStripAccessible() {
    // An id of 0 marks a tab that was never asked for.
    for (const QAccessible::Id id : m_tabIds)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

void TabStripAccessible::install() {
    // A static local is initialised once, so later calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(tabStripFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QTabBar* TabStripAccessible::strip() const {
    return static_cast<QTabBar*>(widget());
}

int TabStripAccessible::tabCount() const {
    return strip()->count();
}

QString TabStripAccessible::text(QAccessible::Text t) const {
    // As Qt names a tab bar: by its current tab, unless it has a name of its own.
    if (t == QAccessible::Name && strip()->accessibleName().isEmpty() && strip()->currentIndex() >= 0)
        return strip()->tabText(strip()->currentIndex());
    return QAccessibleWidget::text(t);
}

int TabStripAccessible::childCount() const {
    return tabCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface* TabStripAccessible::child(int index) const {
    const int tabs = tabCount();
    if (index < 0)
        return nullptr;
    // With 3 tabs, child 4 is the base class's child 1.
    if (index >= tabs)
        return QAccessibleWidget::child(index - tabs);
    // The list only grows; a tab added later at a freed index uses the interface already
    // registered there.
    if (m_tabIds.size() < static_cast<std::size_t>(tabs))
        m_tabIds.resize(static_cast<std::size_t>(tabs), 0);
    // A reference, so that the new id lands in the list. The resize has to come first, as it may
    // move the elements.
    QAccessible::Id& id = m_tabIds[static_cast<std::size_t>(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new TabAccessible(strip(), index));
    return QAccessible::accessibleInterface(id);
}

int TabStripAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr)
        return -1;
    // Tabs have no object of their own; a child widget with the same role has one and is looked up
    // by the base class.
    if (child->role() == QAccessible::PageTab && child->object() == nullptr) {
        for (std::size_t i = 0; i < m_tabIds.size(); ++i)
            if (m_tabIds[i] != 0 && QAccessible::accessibleInterface(m_tabIds[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    // The reverse of child(): widget 1 after 3 tabs is 4. A miss must stay -1, since adding 3
    // would turn it into 2, a tab's index.
    return widgetIndex < 0 ? -1 : tabCount() + widgetIndex;
}

} // namespace qarlin::gui
