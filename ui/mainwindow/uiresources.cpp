/*
 * Registers the compiled-in resources once, on the first initUiResources() call.
 */
#include "uiresources.h"

#include <QtGlobal>

static void initMainwindowQrc()
{
    Q_INIT_RESOURCE(mainwindow);
}

void initUiResources()
{
    static const bool done = (initMainwindowQrc(), true);
    Q_UNUSED(done);
}
