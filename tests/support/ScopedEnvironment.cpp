/*
 * Swaps one environment variable, noting separately whether it was set, because unset and empty
 * must be restored differently.
 */
#include "support/ScopedEnvironment.h"

#include <QtGlobal>

namespace qarlin::test {

// Only the pointer to the name is kept, so that string must outlive this object.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace qarlin::test
