#pragma once
#include <QtGlobal>

// What the program's console shows. Connected, the live-data and module code write hundreds of debug lines
// a second; by default the console gets warnings, critical and fatal messages only, and with --verbose
// every message, as Qt's own handler writes them.
namespace consolemessages {

// True when the program's arguments hold "--verbose".
bool verboseRequested(int argc, const char* const* argv);

// Installs the program's message handler in front of the one in place (Qt's own when there is none) and
// returns that one, so that a test can put it back. Call it once, on the main thread, before Qt starts.
QtMessageHandler install(bool verbose);

} // namespace consolemessages
