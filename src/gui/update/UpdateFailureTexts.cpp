#include "gui/update/UpdateFailureTexts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <mutex>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

void UpdateFailureTexts::ensureLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives as long as the application: an installed translator must not go first.
        auto* texts = new QTranslator(QCoreApplication::instance());
        if (texts->load(u":/failure-texts/qarlin-cli_zh_CN.qm"_s))
            QCoreApplication::installTranslator(texts);
    });
}

} // namespace qarlin::gui
