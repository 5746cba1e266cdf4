/*
 * Passes a conversion's report lines to its message interface, if there is one, and keeps its
 * failed state. A broken invariant is formatted here and ends in fail(), which marks the context
 * and then reports the error. The constructor fits the number of open temporary files to the
 * process's limit.
 */
#include "mdf4_conversion_context.h"

#include "mdf4_assert.h"

#include <QDebug>

#include <algorithm>

#include <sys/resource.h>

MDF4_Conversion_Context::MDF4_Conversion_Context(const QString& inputPath, const QString& outputPath,
                                                 const QString& tmpFolder, MDF4_Conversion_Msg_Interface* msgInterface,
                                                 Interface_MDF4_CPU_Timestamps* cpuTimestamps)
    : inputPath(inputPath), outputPath(outputPath), tmpFolder(tmpFolder), msgInterface(msgInterface),
      cpuTimestamps(cpuTimestamps)
{
    // Open temporary files save a system call or two per buffer written; an eighth of the process's file
    // handles may be held so.
    rlimit files{};
    // A soft limit of 2048 gives 256 files; 256 gives 32, raised to the default 64. An unlimited
    // or unreadable limit keeps the default.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_tmpFileLimits.maxOpenFiles =
            uint32_t(std::clamp<rlim_t>(files.rlim_cur / 8, m_tmpFileLimits.maxOpenFiles, 1024));
}

void MDF4_Conversion_Context::reportStatus(const std::string& text) const
{
    if (msgInterface)
        msgInterface->reportStatus(text);
}

void MDF4_Conversion_Context::reportWarning(const std::string& text) const
{
    if (msgInterface)
        msgInterface->reportWarning(text);
}

void MDF4_Conversion_Context::reportError(const std::string& text) const
{
    if (msgInterface)
        msgInterface->reportError(text);
}

void MDF4_Conversion_Context::fail(const std::string& errorLine)
{
    // Set even without a message interface, and never cleared.
    m_failed = true;
    reportError(errorLine);
}

void conversionInvariantFailed(MDF4_Conversion_Context* context, const char* text, const char* file, int line,
                               const QString& detail)
{
    QString message = QStringLiteral("ASSERT: \"%1\" in file %2, line %3")
                          .arg(QString::fromUtf8(text), QString::fromUtf8(m4SourceName(file)))
                          .arg(line);
    // Appended after the arg() calls, so that a "%1" in detail is not replaced.
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + detail + QStringLiteral(")");
    qCritical().noquote() << message;
    // Without a context, only the macro's false result tells the caller to stop.
    if (context)
        context->fail(toUtf8(message));
}
