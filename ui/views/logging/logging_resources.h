#pragma once

// Registers the pictures and icons compiled into the logging pages' library (a static library does not
// register its resources by itself). Safe to call more than once.
void initLoggingResources();
