#pragma once

#include <QDesktopServices>
#include <QUrl>

#include <functional>

namespace qarlin::gui {

// Hands a link to the desktop (browser, mail program); true when it was opened. Injected so tests
// can answer without starting anything.
using UrlOpener = std::function<bool(const QUrl&)>;

inline bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace qarlin::gui
