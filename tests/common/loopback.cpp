/*
 * Builds the loopback address of one test from its block and number, taking the second octet from
 * the environment.
 */
#include "loopback.h"

#include <QtGlobal>

namespace vkdtest {

static int loopbackNet()
{
    bool ok = false;
    const int net = qEnvironmentVariableIntValue("VKD_TEST_NET", &ok);
    // Unset, non-numeric and out-of-range values such as 256 all become net 0.
    return ok && net >= 0 && net <= 255 ? net : 0;
}

QHostAddress loopback(LoopbackBlock block, int n)
{
    Q_ASSERT(n >= 1 && n <= 254);
    return QHostAddress(QStringLiteral("127.%1.%2.%3").arg(loopbackNet()).arg(static_cast<int>(block)).arg(n));
}

} // namespace vkdtest
