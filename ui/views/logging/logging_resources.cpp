#include "logging_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initLoggingQrc()
{
    Q_INIT_RESOURCE(logging);
}

void initLoggingResources()
{
    static const bool done = (initLoggingQrc(), true);
    (void)done;
}
