#pragma once

#include "gui/controls/ScreenScale.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qarlin::gui {

// The listings page's find bar: the text to look for, what the last search found, and a close
// button. Enter asks for the next match (Shift+Enter the previous), Escape closes; the page does
// the searching and says whether anything was found.
class FindBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr char16_t notFoundText[] = u"没有找到";
    static constexpr char16_t placeholderText[] = u"查找节目";

    explicit FindBar(const ScreenScale& scale, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* edit() const { return m_edit; }
    QLabel* status() const { return m_status; }

    // Shown with the focus in the text, all of it selected, so typing replaces it.
    void open();
    // The last search found something (the status goes) or nothing (it says so).
    void showFound(bool found);

Q_SIGNALS:
    void findRequested(bool forward);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QLabel* m_status;
    QToolButton* m_close;
};

} // namespace qarlin::gui
