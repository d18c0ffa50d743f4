/*
 * Shows message boxes and the text prompt as modal Qt dialogs, each call returning only once the
 * user has answered.
 */
#include "gui/MessageBoxes.h"

#include <QInputDialog>
#include <QMessageBox>

namespace qarlin::gui {

// The box is a child of `owner` but belongs to the returned pointer, so it must be released before
// `owner` is destroyed.
std::unique_ptr<QMessageBox> QtMessageBoxes::makeBox(QWidget* owner, const QString& text, const QString& caption,
                                                     Icon icon, Buttons buttons) {
    return std::make_unique<QMessageBox>(
        icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
        buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
}

bool QtMessageBoxes::show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons) {
    const std::unique_ptr<QMessageBox> box = makeBox(owner, text, caption, icon, buttons);
    // Escape counts as Cancel where that button exists and gives false; with OK alone it counts as
    // OK and gives true.
    return box->exec() == QMessageBox::Ok;
}

bool QtMessageBoxes::showDetailed(QWidget* owner, const QString& text, const QString& detail, const QString& caption,
                                  Icon icon, Buttons buttons) {
    const std::unique_ptr<QMessageBox> box = makeBox(owner, text, caption, icon, buttons);
    box->setInformativeText(detail);
    return box->exec() == QMessageBox::Ok;
}

std::optional<QString> QtMessageBoxes::askText(QWidget* owner, const QString& caption, const QString& prompt,
                                               const QString& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, initial, &ok);
    // The flag is needed because a cancelled prompt and an accepted empty line both return an
    // empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace qarlin::gui
