#pragma once
#include <functional>

// The peak resident memory that one piece of work adds, in kB, measured in a forked child: the child hands the
// memory that earlier work freed back to the system, resets its high-water mark to what is resident then, runs
// work, and reports the mark minus what it held before. -1 when the child could not run or work returned false.
long childPeakKb(const std::function<bool()>& work);
