#pragma once
// Invariant checks of the MDF4 library. They guard programming errors (a block of the wrong type linked as a
// text, a stream used after release, an unbound block), never file contents, and they stay active in every
// build type: a file written past a broken invariant is not to be trusted.
//
// A failed check calls the installed handler with the expression text, the source file (from the
// "MDF4Conversion/" folder on) and the line. The default handler ends the program through qFatal with
// "ASSERT: "<expression>" in file <source>, line <line>". Tests install a handler that records the failure and
// returns; the operation then goes on as documented for that case.

using m4AssertHandler = void (*)(const char* expression, const char* source, int line);

// Installs a handler (null restores the default) and returns the previous one.
m4AssertHandler m4SetAssertHandler(m4AssertHandler handler);

// Reports a failed check through the installed handler.
void m4AssertFailed(const char* expression, const char* file, int line);

// The source name used in reports: the part of a compiler file path from "MDF4Conversion/" on.
const char* m4SourceName(const char* file);

#define M4_ASSERT(expression) ((expression) ? static_cast<void>(0) : m4AssertFailed(#expression, __FILE__, __LINE__))

// Faults of a file's contents are not programming errors: a check of something read from a file reports the
// failed condition as a debug message (with source and line) and lets the caller fail the load or the open.
// M4_FILE_CHECK(condition) is the condition's value.
bool m4FileFault(const char* condition, const char* file, int line);

#define M4_FILE_CHECK(condition) ((condition) || m4FileFault(#condition, __FILE__, __LINE__))
