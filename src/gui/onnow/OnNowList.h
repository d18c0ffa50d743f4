#pragma once

#include <QListView>

namespace qarlin::gui {

// The rows of the on-now window: Enter or a double click asks to show the row's programme
// (shownRequested), Space to toggle its booking (toggleRequested); both name the current row.
// Typing finds no row.
class OnNowList final : public QListView {
    Q_OBJECT

public:
    explicit OnNowList(QWidget* parent = nullptr);

    int currentRow() const;
    void keyboardSearch(const QString& search) override;

Q_SIGNALS:
    void shownRequested(int row);
    void toggleRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qarlin::gui
