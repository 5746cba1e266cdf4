#pragma once

// Registers the images and icons compiled into this static library (static libraries do not
// register their resources by themselves). Safe to call more than once.
void initUiResources();
