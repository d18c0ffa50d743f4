// The desktop program's start as the benchmark measures it: what main() does (without the
// single-instance check), on a given data folder and settings file. "frame" reports the frame's
// first paint; "week" the first paint after the first update run, i.e. the preview page showing
// the week loaded from the data folder.
#include "StartupMarker.h"

#include "core/platform/Settings.h"
#include "gui/app/DesktopApp.h"
#include "gui/app/MainFrame.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <cstdlib>

using namespace qarlin;
using namespace qarlin::gui;
using qarlin::bench::StartupMarker;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: qarlin-bench-startup-probe frame|week DATA_FOLDER SETTINGS_FILE\n", stderr);
        return 2;
    }
    const bool week = arguments.at(1) == QStringLiteral("week");
    Settings settings(arguments.at(3));
    DesktopOptions options;
    options.dataFolder = arguments.at(2);
    options.settings = &settings;
    DesktopApp desktop(std::move(options));
    MainFrame& frame = desktop.frame();

    StartupMarker marker(
        frame, [week] { StartupMarker::reportAndExit(week ? "week" : "shown"); }, !week);
    QObject::connect(&frame, &MainFrame::updateFinished, &frame, [&marker](int code, int result) {
        if (code != QDialog::Accepted || result != 1) {
            std::fputs("the first update did not load the week\n", stderr);
            std::_Exit(1);
        }
        marker.arm();
    });
    desktop.start();
    return QApplication::exec();
}
