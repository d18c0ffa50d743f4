// A process that takes the instance lock of the path it is given, says "locked" and keeps it until
// it is killed: the holder that tests kill at a moment of their choosing.
#include "core/platform/InstanceLock.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    qarlin::InstanceLock lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock(10000))
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
