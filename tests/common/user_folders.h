#pragma once
#include <QString>

namespace vkdtest {

// Gives the running test process a home folder of its own below the build tree's test-output/home/, and
// points the XDG folders (and with them Qt's standard paths) and QSettings' user scope into it, so that
// nothing a test does reaches the settings and files of the user who runs the tests. The folder is removed
// when the process ends. Call it first thing in main, before any Qt object exists; false (with the reason on
// stderr) when the folder cannot be made, and then the process must not run any test.
bool isolateUserFolders(const char* argv0);

// The private home of this process; empty before isolateUserFolders.
QString isolatedHome();

// HOME as the process was started, empty when it had none.
QString originalHome();

} // namespace vkdtest
