#pragma once

#include <QString>

#include <ostream>
#include <vector>

namespace qarlin::test {

// Values a front end is given for a setting, and what it must store: qarlin-cli's config set and
// the window's settings dialog run the same table, so they accept and refuse alike.
struct SettingValueCase {
    const char* name;
    QString key;
    QString value;  // what the user gives; a file is named below tests/fixtures (see typed)
    bool accepted;  // whether it is written
    QString stored; // when accepted: what the file then holds (see typed)
};

inline void PrintTo(const SettingValueCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<SettingValueCase>& settingValueCases();
// A case's value or stored text as the test hands it over: "xmltv/…" becomes the absolute path
// of that fixture (existing or not), anything else stays as it is.
QString typed(const QString& text);

} // namespace qarlin::test
