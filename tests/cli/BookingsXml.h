#pragma once

#include <QString>
#include <QStringList>

namespace qarlin::test {

// What a "tv.qdx" holds, read back with Qt's own XML reader (not the program's).
struct BookingsXml {
    bool readable = false;
    QString weekDate;
    // "CCTV-1 0 19:00" per program element, in file order.
    QStringList programs;
    // "name|program|from|to|channel|use" per bookoption element, in file order.
    QStringList rules;

    static BookingsXml read(const QString& path);
};

} // namespace qarlin::test
