#pragma once
#include <functional>

namespace vkdtest {

// Processes the calling thread's events until `pred` holds; false when it still does not after `ms`
// milliseconds. The limit only ends a test that would otherwise hang: it is never what a test asserts
// on, so it is generous.
bool wait_until(const std::function<bool()>& pred, int ms = 5000);

// Waits for `pred` without handling the calling thread's events, as when the GUI thread is busy while another
// thread changes what `pred` reads: whatever that thread queues for the calling one is still queued after.
bool wait_without_events(const std::function<bool()>& pred, int ms = 5000);

} // namespace vkdtest
