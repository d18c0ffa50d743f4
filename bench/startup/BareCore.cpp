// The yardstick of the command line's start: a bare QCoreApplication that prints one line and
// ends, as `qarlin-cli --version` does.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::printf("%s 0\n", qPrintable(QCoreApplication::applicationName()));
    return 0;
}
