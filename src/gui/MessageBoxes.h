#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace qarlin::gui {

// The program's message boxes and its one text prompt, behind one small interface, so that the
// pages and the main frame can be driven by tests without a modal loop. The desktop program
// uses QtMessageBoxes; tests answer through a scripted implementation.
class MessageBoxes {
public:
    enum class Icon { Information, Warning };
    enum class Buttons { Ok, OkCancel };

    virtual ~MessageBoxes() = default;

    // Shows `text` over `owner` with `caption`; true when the user chose OK.
    virtual bool show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons) = 0;
    // The same with `detail` under the text (the box's informative text): what exactly happened.
    virtual bool showDetailed(QWidget* owner, const QString& text, const QString& detail, const QString& caption,
                              Icon icon, Buttons buttons) {
        (void)detail;
        return show(owner, text, caption, icon, buttons);
    }
    // Asks for a line of text (caption, prompt, initial text); nothing when the user cancelled.
    virtual std::optional<QString> askText(QWidget* owner, const QString& caption, const QString& prompt,
                                           const QString& initial) = 0;
};

// Modal QMessageBox / QInputDialog.
class QtMessageBoxes final : public MessageBoxes {
public:
    bool show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons) override;
    bool showDetailed(QWidget* owner, const QString& text, const QString& detail, const QString& caption, Icon icon,
                      Buttons buttons) override;
    // The box show() runs, not shown yet (the gallery renders it).
    static std::unique_ptr<QMessageBox> makeBox(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                                                Buttons buttons);
    std::optional<QString> askText(QWidget* owner, const QString& caption, const QString& prompt,
                                   const QString& initial) override;
};

} // namespace qarlin::gui
