// The yardstick of the start-up benchmark: a bare QApplication with one shown QWidget. At its
// first paint it writes "shown" and the libraries the process has loaded, and ends.
#include "StartupMarker.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(480, 640);
    qarlin::bench::StartupMarker marker(window, [] { qarlin::bench::StartupMarker::reportAndExit("shown"); });
    window.show();
    return QApplication::exec();
}
