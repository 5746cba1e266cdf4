#pragma once

class QCoreApplication;

// Makes SIGTERM and SIGINT end the application's event loop instead of the process, so that main returns
// and what it owns cleans up after itself (the generated folder of raw log files above all).
// Call once, from the main thread, before the event loop runs. False when the handlers cannot be set.
bool quit_on_termination_signals(QCoreApplication& app);
