/*
 * Runs the work in a forked child and passes one long back through a pipe, so the parent's own
 * memory use does not change with the work.
 */
#include "child_peak.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A value of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long statusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    // The key includes its colon, so atol starts at the padding before the number and stops at the
    // unit.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            value = std::atol(line + std::strlen(key));
    std::fclose(f);
    return value;
}

} // namespace

long childPeakKb(const std::function<bool()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        close(fds[0]);
        malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            // On Linux, writing 5 here resets VmHWM to the current resident size.
            std::fputs("5", f);
            std::fclose(f);
        }
        const long before = statusKb("VmRSS:");
        long grown = work() ? statusKb("VmHWM:") - before : -1;
        ssize_t ignored = write(fds[1], &grown, sizeof grown);
        (void)ignored;
        // Skips the exit handlers and stdio buffers inherited from the parent.
        _exit(0);
    }
    // Without this, read would block forever if the child died before writing.
    close(fds[1]);
    long peakKb = -1;
    if (read(fds[0], &peakKb, sizeof peakKb) != sizeof peakKb)
        peakKb = -1;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return peakKb;
}
