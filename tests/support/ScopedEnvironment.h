#pragma once

#include <QByteArray>

namespace qarlin::test {

// Sets (or, with a null value, clears) an environment variable for one scope and puts back what
// was there before, set or not.
class ScopedEnvironment final {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace qarlin::test
