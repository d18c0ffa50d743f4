// The least a Qt program pays at start: Qt Core linked and used, but no application object. It
// prints one line made with a QString and ends.
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    const QString name = QString::fromLocal8Bit(argc > 0 ? argv[0] : "");
    std::printf("%s 0\n", qPrintable(name.section(u'/', -1)));
    return 0;
}
