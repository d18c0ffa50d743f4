#pragma once

#include <QKeyCombination>

class QWidget;

namespace qarlin::gui {

class MainFrame;

// Keyboard focus navigation of the frame, as a navigation pad drives it: the arrow keys act inside
// the focused control until its edge and then move the focus to the neighbouring control in its
// parent's tab order; at either end of that order the focus climbs to the parent, and a page (or
// the frame itself) stands for the page tab strip. Down on a tab strip enters its page or list.
// Every press is judged from the current focus and the controls' current state; nothing is kept.
//
//   FocusNavigator navigator(frame);
//   if (navigator.navigate(QApplication::focusWidget(), Qt::Key_Down)) ... // consumed
class FocusNavigator final {
public:
    // What a widget is to the navigation, from its class (kindOf holds the one table).
    enum class Kind { Other, List, Tree, Edit, TabStrip, ComboBox, Button, Frame, Container };
    static Kind kindOf(const QWidget* widget);

    // Left, Up, Right, Down, Tab and Shift+Tab (backwards, as Left and Up).
    static bool isNavigationKey(int key);
    // Ctrl+N, O, Z, X, C and V: the frame's accelerators without a command. Outside the edit
    // fields they are taken and do nothing; in an edit field they stay its editing keys.
    static bool isInertAccelerator(QKeyCombination keys);

    explicit FocusNavigator(MainFrame& frame);

    // Runs the navigation for `key` pressed on the focused widget `focused`. True when the focus
    // was moved or placed (the key is consumed); false when the key belongs to the control.
    bool navigate(QWidget* focused, int key);

private:
    MainFrame& m_frame;
};

} // namespace qarlin::gui
