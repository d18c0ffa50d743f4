#pragma once

#include <QProxyStyle>

namespace qarlin::gui {

// The application's style with one change: the arrow of a tool bar's extension button (shown
// only when the bar is too narrow for its buttons) is read when it is first drawn instead of
// when the tool bar is made. Reading it makes Qt load every image format plugin to identify the
// file, and every tool bar makes one.
class ToolBarExtensionStyle final : public QProxyStyle {
    Q_OBJECT

public:
    explicit ToolBarExtensionStyle(const QString& baseKey);

    // Makes it the application's style, on the style in use; once per process.
    static void install();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace qarlin::gui
