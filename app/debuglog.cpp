/*
 * Writes log lines to files from a single background thread. A DebugLogChannel adds its prefix,
 * compares the level with that of its output and hands the text to DebugLog::enqueue, which stamps
 * it, queues it per output and wakes the writer. The writer checks the free space, opens or renews
 * files, and drains the queues. Callers therefore wait for short locks and not for the disk. init
 * must come first, since it creates the outputs and starts the thread; once the writer has ended,
 * by stop or for lack of space, lines are dropped.
 */
#include "debuglog.h"

#include <pthread.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <future>
#include <iostream>
#include <system_error>

const std::map<int32_t, std::string> debugLogLevelNames = {
    {Silent, "Silent"},          {Error, "Error"}, {Warn, "Warn"}, {Info, "Info"}, {Debug, "Debug"},
    {DebugTest, "Debug !Test!"}, {None, "None"},
};

// Apart from Silent's empty tag, the tags are ten characters wide so that messages line up.
// enqueue looks them up with at, so a level without an entry here throws std::out_of_range.
const std::map<int32_t, std::string> debugLogLevelPrefixes = {
    {Silent, ""},          {Error, " Error  | "},     {Warn, " Warn   | "}, {Info, " Info   | "},
    {Debug, " Debug  | "}, {DebugTest, " DebugT | "}, {None, "        | "},
};

ExceptionWithMessage::~ExceptionWithMessage() = default;

namespace {

// Printed texts are cut to 16383 characters, as the terminating zero takes the last place.
constexpr std::size_t kFormatBuffer = 16384;
// Stands for "the channel's own level", read under the channel's lock.
constexpr int32_t kChannelLevel = INT32_MIN;

// "2024-05-06 07:08:09.123 |": the local time of the current second, then its milliseconds.
std::string timeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long millis =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buf + n, sizeof buf - n, ".%03ld |", millis);
    return buf;
}

bool statvfsFreeSpace(uint64_t& freeBytes)
{
    // The log files live in or below the working directory unless configured otherwise.
    struct statvfs st {};
    if (statvfs(".", &st) != 0)
        return false;
    // Counts the blocks open to unprivileged processes: 1000 blocks of 4096 bytes give 4096000.
    freeBytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}

} // namespace

DebugLog& DebugLog::instance()
{
    static DebugLog log;
    return log;
}

DebugLog::DebugLog() : freeSpaceQuery(statvfsFreeSpace), consoleStream(&std::cout) {}

DebugLog::~DebugLog()
{
    // The writer uses the outputs and their files without a lock, so it must be joined before they
    // are closed and destroyed.
    stop();
    closeAllFiles();
    // outputs go from the last to the first
    while (!outputs.empty())
        outputs.pop_back();
}

// The writer calls the query without a lock, so set it before init starts the thread.
void DebugLog::setFreeSpaceQuery(FreeSpaceQuery query)
{
    freeSpaceQuery = std::move(query);
}

void DebugLog::setSpaceRecheckInterval(std::chrono::milliseconds interval)
{
    spaceRecheck = interval;
}

void DebugLog::setConsole(std::ostream* stream)
{
    consoleStream = stream ? stream : &std::cout;
}

bool DebugLog::init()
{
    DebugLogOutputCfg cfg;
    cfg.id = 0;
    cfg.name = "log";
    cfg.level = None;
    cfg.extension = "txt";
    cfg.flags = LogFlagEchoToConsole | 2u;
    return init({cfg});
}

bool DebugLog::init(const std::vector<DebugLogOutputCfg>& cfgs)
{
    if (initialized) {
        console() << "DebugLog -> You can init only once!" << std::endl;
        return false;
    }
    for (std::size_t i = 0; i < cfgs.size(); ++i) {
        // Ids serve as indexes into outputs and paths, so they must run 0, 1, 2 without gaps: ids
        // 0 and 2 fail at the second entry. Nothing has been created by then, so init may be
        // called again with a corrected list.
        if (cfgs[i].id != i) {
            console() << "DebugLog -> output id: " << cfgs[i].id << " instead of " << i << ". Init failed!"
                      << std::endl;
            return false;
        }
    }
    for (const DebugLogOutputCfg& cfg : cfgs)
        outputs.push_back(std::make_unique<DebugLogOutput>(cfg));
    paths.assign(outputs.size(), std::string());
    // Set once outputs and paths are filled, and before startThread, whose own first message would
    // otherwise be dropped by enqueue. It stays set if the thread cannot be started, so a later
    // init is refused even then.
    initialized = true;
    return startThread();
}

bool DebugLog::startThread()
{
    // A writer that ended (for lack of space or by a stop) is never restarted.
    if (writer.joinable() || stoppedForSpace || stopRequested)
        return false;
    // Raised before the thread exists, because enqueue drops lines while running is false; the
    // catch below takes it back.
    if (running.exchange(true))
        return false;
    std::promise<uint64_t> tidPromise;
    std::future<uint64_t> tid = tidPromise.get_future();
    try {
        writer = std::thread([this, &tidPromise] {
            tidPromise.set_value(static_cast<uint64_t>(syscall(SYS_gettid)));
            writerMain();
        });
    } catch (const std::system_error&) {
        running = false;
        return false;
    }
    pthread_setname_np(writer.native_handle(), "DebugLog");
    // Waits until the writer has reported its kernel thread id. The thread holds tidPromise by
    // reference, so this function must not return earlier.
    writerTid = tid.get();
    enqueue("DebugLog::startThread - ID:" + std::to_string(writerTid.load()), Info, 0);
    return true;
}

void DebugLog::wake()
{
    {
        // Setting the flag under the mutex the writer waits with prevents a lost wake-up: the
        // writer either sees the flag when it tests its condition or is already waiting when
        // notify_one comes.
        std::lock_guard<std::mutex> lock(mutex);
        wakePending = true;
    }
    wakeup.notify_one();
}

void DebugLog::requestNewFile(uint32_t outputId)
{
    if (!initialized || !running || outputId >= outputs.size() || outputs[outputId]->cfg.level < 1)
        return;
    // Only leaves a request; the writer closes and reopens the file in its next pass, so the
    // caller never touches the stream. Without LogFlagTimestampedName the path stays the same and
    // writing continues in the same file.
    outputs[outputId]->newFileRequested = true;
    wake();
}

int32_t DebugLog::outputLevel(uint64_t outputId) const
{
    return outputId < outputs.size() ? outputs[outputId]->cfg.level : None;
}

std::string DebugLog::currentPath(uint64_t outputId) const
{
    std::lock_guard<std::mutex> lock(pathsMutex);
    return outputId < paths.size() ? paths[outputId] : std::string();
}

void DebugLog::enqueue(const std::string& message, int32_t level, uint64_t outputId)
{
    // Lines that cannot be written are dropped silently, including those for an unknown output or
    // one whose file failed to open.
    if (!running || !initialized || outputId >= static_cast<uint64_t>(outputs.size()) || stoppedForSpace
        || outputs[outputId]->failed)
        return;
    DebugLogOutput& out = *outputs[outputId];
    {
        std::lock_guard<std::mutex> lock(out.mutex);
        const std::string& tag = debugLogLevelPrefixes.at(level);
        // When the writer falls behind, the oldest lines give way to the newest, which keeps the
        // queue bounded.
        if (out.queue.size() > kMaxQueuedLines)
            out.queue.pop_front();
        // Stamped under the output's lock so that one output's lines stay in time order.
        out.queue.push_back(timeStamp() + tag + message);
    }
    // Called after the output's lock is released, so the woken writer does not run straight into
    // it.
    wake();
}

void DebugLog::closeAllFiles()
{
    for (auto& out : outputs) {
        if (out->file.is_open())
            out->file.close();
    }
}

// Must not be called on the writer thread, which cannot join itself. A second call finds nothing
// to join and returns. stopRequested is never reset, so the log cannot be started again
// afterwards.
void DebugLog::stop()
{
    if (!writer.joinable())
        return;
    if (!stopRequested.exchange(true) && initialized)
        wake();
    writer.join();
}

void DebugLog::writerMain()
{
    for (;;) {
        // The first pass runs before any waiting, so files are opened as soon as the thread
        // starts.
        writerPass();
        if (stoppedForSpace)
            return;
        bool stopping;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // wakePending keeps a wake-up that came during the pass, so nothing waits for the next one.
            wakeup.wait(lock, [this] { return wakePending || stopRequested.load(); });
            wakePending = false;
            stopping = stopRequested.load();
        }
        if (stopping) {
            // What was queued before the stop still reaches its file.
            writerPass();
            if (stoppedForSpace)
                return;
            closeAllFiles();
            // From here on enqueue refuses lines, as no further pass would drain them.
            running = false;
            return;
        }
    }
}

void DebugLog::writerPass()
{
    // Comes before any opening or writing, so a pass that finds too little space adds only the
    // closing message to files already open.
    if (!checkFreeSpace())
        return;
    for (auto& outPtr : outputs) {
        DebugLogOutput& out = *outPtr;
        if (out.failed)
            continue;
        // Closing the file is enough to renew it, since the next block opens whatever is not open.
        if (out.newFileRequested) {
            if (out.file.is_open())
                out.file.close();
            out.newFileRequested = false;
        }
        if (!out.file.is_open() && out.cfg.level >= 1) {
            openOutput(out);
            if (out.failed)
                continue;
        }
        // Also reached by outputs with a level below 1, which have no file: their queue is still
        // emptied, and echoed if so configured.
        drain(out);
    }
}

bool DebugLog::checkFreeSpace()
{
    const auto now = std::chrono::steady_clock::now();
    // Limits how often the file system is asked: with an interval of 1000 ms, passes at 0, 400 and
    // 1000 ms query it at 0 and 1000. Between queries the last good answer stands.
    if (spaceChecked && now - lastSpaceCheck < spaceRecheck)
        return true;
    spaceChecked = true;
    lastSpaceCheck = now;
    uint64_t freeBytes = 0;
    // A missing or failing query counts as lack of space and ends logging for good.
    if (!freeSpaceQuery || !freeSpaceQuery(freeBytes)) {
        stopForSpace("Can't check free storage space! Closing Logfile!");
        return false;
    }
    if (freeBytes < kMinFreeBytes) {
        stopForSpace("Storage space run out! Closing Logfile!");
        return false;
    }
    return true;
}

void DebugLog::stopForSpace(const char* text)
{
    // Set first, so that enqueue stops accepting lines while the files are being closed. The final
    // text goes straight into each open file because the queues are not drained again.
    stoppedForSpace = 1;
    for (auto& out : outputs) {
        if (!out->file.is_open())
            continue;
        out->file << timeStamp() << debugLogLevelPrefixes.at(Error) << text;
        out->file.flush();
        out->file.close();
    }
    running = false;
}

// Builds the path from directory, optional local time, name and extension: "logs", "log" and "txt"
// give "logs/log.txt", or "logs/20240506_070809_log.txt" with LogFlagTimestampedName. The
// directory is not created here, so a missing one makes the open fail.
void DebugLog::openOutput(DebugLogOutput& out)
{
    std::string path;
    if (!out.cfg.directory.empty())
        path = out.cfg.directory + "/";
    if (out.cfg.flags & LogFlagTimestampedName) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
        path += buf;
        path += "_";
    }
    path += out.cfg.name + "." + out.cfg.extension;
    console() << "Starting Log File: " << path << std::endl;
    // Append mode keeps what an earlier run left under the same name.
    out.file.open(path, std::ios::out | std::ios::app);
    if (!out.file.is_open()) {
        console() << "File was not open.." << std::endl;
        // Set before the message below, which goes to output 0: if that is the output that failed,
        // enqueue drops the message instead of queueing it for a file that will not open.
        out.failed = 1;
        systemChannel().print(Error, "DebugLog-> Failed to open file %s!", path.c_str());
        return;
    }
    // currentPath may read paths from another thread, hence the lock.
    std::lock_guard<std::mutex> lock(pathsMutex);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].get() == &out)
            paths[i] = path;
    }
}

void DebugLog::drain(DebugLogOutput& out)
{
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(out.mutex);
        // Takes the whole queue in one step, so the lock is held briefly however many lines are
        // waiting.
        lines.swap(out.queue);
    }
    // No lock is held while writing, so callers never wait for the disk.
    const bool echo = out.cfg.flags & LogFlagEchoToConsole;
    for (const std::string& line : lines) {
        if (echo)
            console() << line << std::endl;
        if (out.file.is_open()) {
            out.file << line << '\n';
            // Flushed line by line, so that lines already written survive a crash of the process.
            out.file.flush();
        }
    }
}

DebugLogChannel& DebugLog::systemChannel()
{
    // Bound to this log and not to the shared instance, so that a separate DebugLog reports its
    // failures in its own output 0.
    std::call_once(ownChannelOnce,
                   [this] { ownChannel = std::make_unique<DebugLogChannel>("System ->", Debug, 0, this); });
    return *ownChannel;
}

// ---- DebugLogChannel ------------------------------------------------------------------------------------

DebugLogChannel::DebugLogChannel(const std::string& prefix, int32_t level, uint64_t outputId, DebugLog* log)
    : level(level), outputId(outputId), prefix(prefix.empty() ? std::string() : prefix + " "),
      log(log ? log : &DebugLog::instance())
{
}

DebugLogChannel::~DebugLogChannel() = default;

// Called with the channel's mutex held.
bool DebugLogChannel::passes(int32_t writeLevel) const
{
    // Only the output's level filters. The channel's own level is the one its lines are written
    // with when the caller names none.
    return writeLevel <= log->outputLevel(outputId);
}

void DebugLogChannel::queue(const std::string& text, int32_t writeLevel)
{
    log->enqueue(prefix + text, writeLevel, outputId);
}

void DebugLogChannel::write(const char* text)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!passes(level))
        return;
    // Null and empty texts write nothing, whereas the stream overload queues a line even for an
    // empty stream.
    if (text && *text)
        queue(text, level);
}

void DebugLogChannel::write(const std::ostringstream& stream)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!passes(level))
        return;
    queue(stream.str(), level);
}

// Checks the level before formatting, so suppressed messages cost little. The arguments are read
// at most once, and the caller ends the list.
void DebugLogChannel::vprint(int32_t writeLevel, const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Resolved under the lock because setLevel may change the level from another thread.
    if (writeLevel == kChannelLevel)
        writeLevel = level;
    if (!passes(writeLevel))
        return;
    char buf[kFormatBuffer];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    // Negative means a formatting error and zero an empty text; neither produces a line.
    if (n <= 0)
        return;
    queue(buf, writeLevel);
}

void DebugLogChannel::print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Passes the marker instead of reading level here, where the lock is not held.
    vprint(kChannelLevel, format, args);
    va_end(args);
}

void DebugLogChannel::print(int32_t writeLevel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(writeLevel, format, args);
    va_end(args);
}

int32_t DebugLogChannel::getLevel() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return level;
}

void DebugLogChannel::setLevel(int32_t newLevel)
{
    std::lock_guard<std::mutex> lock(mutex);
    level = newLevel;
}

uint64_t DebugLogChannel::getOutputId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return outputId;
}

void DebugLogChannel::setOutputId(uint64_t newId)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The id is not checked: with an unknown one, outputLevel answers None and enqueue drops
    // whatever still passes.
    outputId = newId;
}

std::string DebugLogChannel::getPrefix() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Includes the space appended on storing: a channel constructed with "CAN" returns "CAN ".
    return prefix;
}

void DebugLogChannel::setPrefix(const std::string& newPrefix)
{
    std::lock_guard<std::mutex> lock(mutex);
    prefix = newPrefix + " ";
}
