#pragma once

#include "gui/controls/ScreenScale.h"

#include <QColor>
#include <QDialog>

class QPushButton;

namespace qarlin::gui {

class GradientButton;

// The question before the program ends: reminders stop with it. exec() returns Accepted ("确定":
// exit), Rejected ("取消" or Escape: go on) or MinimiseRunning ("最小化运行": keep running out of
// sight). Enter takes the focused button, "确定" when the focus is elsewhere; Escape cancels
// whichever button has the focus.
class ExitDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int MinimiseRunning = 1038;
    static constexpr int promptLabelId = 1039;
    static constexpr QColor background{255, 255, 152};
    static constexpr QColor promptColour{255, 0, 0};

    explicit ExitDialog(QWidget* owner, const ScreenScale& scale = ScreenScale::screen());
    ~ExitDialog() override;

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* minimiseButton() const { return m_minimise; }

protected:
    // Centred over the owner each time it opens (the owner may have moved since construction).
    void showEvent(QShowEvent* event) override;

private:
    GradientButton* m_gradient = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_minimise = nullptr;
};

} // namespace qarlin::gui
