#pragma once
// What every channel group, data channel and the MDF4 writer of one conversion share: the reporting interface,
// the paths, the cyclic CPU-timestamp group against which timestamps are checked, and the conversion's failed
// state.
//
// Failures: a broken invariant of the conversion, or a temporary record file that cannot be created, written or
// read back, ends the conversion. fail() reports the error line once and marks the context; the worker stops
// after the entry at hand and the writer writes no file. Nothing here throws.
//
// One context per conversion, created by the worker and used only in the worker's thread; it owns nothing but
// the bookkeeping of the temporary files.
#include <QString>

#include <cstdint>
#include <string>

class Interface_MDF4_CPU_Timestamps;

// Status, warning and error lines (UTF-8, plain text) and progress of a conversion. The worker turns each call
// into a queued signal.
class MDF4_Conversion_Msg_Interface {
public:
    virtual ~MDF4_Conversion_Msg_Interface() = default;
    virtual void reportStatus(const std::string& text) = 0;
    virtual void reportWarning(const std::string& text) = 0;
    virtual void reportError(const std::string& text) = 0;
    // Parsing runs from (0, 0) to (100, 0), writing from (100, 0) to (100, 100).
    virtual void reportProgress(int parsePercentage, int writePercentage) = 0;
};

// Shared by the temporary record files of one conversion: how much memory their write buffers may take
// together, and how many of them may hold an open file at the same time. Thousands of groups neither exhaust
// the process's file handles nor its memory.
struct MDF4_TmpFileLimits {
    uint64_t bufferBudget = 16ull << 20; // bytes, shared by the buffers of all live temporary files
    uint32_t minBufferSize = 16u << 10;
    // Fresh memory is dear (every page's first touch faults, most of all on a virtual machine), and the page cache
    // takes a buffer's bytes as fast in pieces of this size as in larger ones.
    uint32_t maxBufferSize = 256u << 10;
    uint32_t maxOpenFiles = 64; // files kept open between writes (more when the process may open many files);
                                // the others close after each write
    uint32_t liveFiles = 0;     // temporary-file objects that exist
    uint32_t openFiles = 0;     // of those, with an open file
};

class MDF4_Conversion_Context {
public:
    MDF4_Conversion_Context(const QString& inputPath, const QString& outputPath, const QString& tmpFolder,
                            MDF4_Conversion_Msg_Interface* msgInterface, Interface_MDF4_CPU_Timestamps* cpuTimestamps);
    MDF4_Conversion_Context(const MDF4_Conversion_Context&) = delete;
    MDF4_Conversion_Context& operator=(const MDF4_Conversion_Context&) = delete;

    const QString inputPath;
    const QString outputPath;
    const QString tmpFolder;
    MDF4_Conversion_Msg_Interface* const msgInterface;
    Interface_MDF4_CPU_Timestamps* const cpuTimestamps;

    void reportStatus(const std::string& text) const;
    void reportWarning(const std::string& text) const;
    void reportError(const std::string& text) const;

    // Reports the error line and ends the conversion (see above). Later failures are reported as well.
    void fail(const std::string& errorLine);
    bool hasFailed() const { return m_failed; }

    MDF4_TmpFileLimits& tmpFileLimits() { return m_tmpFileLimits; }

private:
    bool m_failed = false;
    MDF4_TmpFileLimits m_tmpFileLimits;
};

// A broken invariant of the conversion: the critical line "ASSERT: "<text>" in file <source>, line <line>" (with
// detail appended when given) goes to the debug output and, when a context is given, to its error lines; the
// context then ends the conversion.
void conversionInvariantFailed(MDF4_Conversion_Context* context, const char* text, const char* file, int line,
                               const QString& detail = QString());

#define MDF4_CONVERSION_INVARIANT(context, condition, text)                                                            \
    ((condition) ? true : (conversionInvariantFailed((context), (text), __FILE__, __LINE__), false))

// Text helpers for the report lines: QString arguments become UTF-8 standard strings.
inline std::string toUtf8(const QString& text)
{
    return text.toStdString();
}
