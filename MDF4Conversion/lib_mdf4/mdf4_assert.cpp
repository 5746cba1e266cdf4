/*
 * Sends each failed invariant check to one process-wide handler, kept in an atomic so it can be
 * swapped while another thread reports; faults in file contents bypass the handler and are only
 * logged.
 */
#include "mdf4_assert.h"

#include <QtGlobal>

#include <atomic>
#include <cstring>

namespace {

void defaultHandler(const char* expression, const char* source, int line)
{
    qFatal("ASSERT: \"%s\" in file %s, line %d", expression, source, line);
}

std::atomic<m4AssertHandler> g_handler{&defaultHandler};

} // namespace

m4AssertHandler m4SetAssertHandler(m4AssertHandler handler)
{
    return g_handler.exchange(handler ? handler : &defaultHandler);
}

const char* m4SourceName(const char* file)
{
    const char* found = nullptr;
    // The last match wins: "MDF4Conversion/old/MDF4Conversion/a.cpp" is reported as
    // "MDF4Conversion/a.cpp".
    for (const char* p = std::strstr(file, "MDF4Conversion/"); p; p = std::strstr(p + 1, "MDF4Conversion/"))
        found = p;
    return found ? found : file;
}

void m4AssertFailed(const char* expression, const char* file, int line)
{
    g_handler.load()(expression, m4SourceName(file), line);
}

bool m4FileFault(const char* condition, const char* file, int line)
{
    qDebug("MDF4 file check failed: \"%s\" in file %s, line %d", condition, m4SourceName(file), line);
    return false;
}
