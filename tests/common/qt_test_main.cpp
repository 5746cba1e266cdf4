// One main for every test executable: a QApplication on the offscreen platform, so that tests with
// widgets, timers or sockets have an event loop, and nothing needs a display. The process gets a home of
// its own first, so that no test reads or writes the settings of the user who runs it.
#include "user_folders.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!vkdtest::isolateUserFolders(argc > 0 ? argv[0] : nullptr))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
