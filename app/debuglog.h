#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The program's own threaded debug file log: a fixed set of text-file outputs, each with a level threshold
// and a queue of finished lines. Callers format and queue under two short locks and never touch a file;
// one writer thread drains the queues, echoes to the console where asked, starts new files on request and
// stops the whole log when the disk runs short of space.
//
// Threads: any thread may write through channels. Lock order is channel, output, logger; the output's lock
// is never held while the logger's is taken. The list of outputs is fixed after init and read without lock.
// Lifecycle: uninitialized -> init (once per instance) -> running; a free-space failure or the destructor
// ends the writer for good. On a normal stop every line queued before the stop is still written.

enum DebugLogLevel : int32_t {
    Silent = 0,
    Error = 1,
    Warn = 2,
    Info = 3,
    Debug = 4,
    DebugTest = 5,
    None = 6,
};

extern const std::map<int32_t, std::string> debugLogLevelNames;
// Line tags: ten characters each, empty for level 0.
extern const std::map<int32_t, std::string> debugLogLevelPrefixes;

enum DebugLogFlag : uint32_t {
    LogFlagEchoToConsole = 1u << 0,
    LogFlagTimestampedName = 1u << 2,
};

struct DebugLogOutputCfg {
    uint32_t id = 0;       // must equal the position in the list given to init
    std::string name;      // base file name, e.g. "log"
    std::string directory; // empty: the working directory; never created by the log
    int32_t level = None;  // messages at or below this level pass
    std::string extension; // without the dot
    uint32_t flags = 0;    // DebugLogFlag bits
};

struct DebugLogOutput {
    explicit DebugLogOutput(const DebugLogOutputCfg& cfg) : cfg(cfg) {}
    std::mutex mutex; // guards queue
    std::ofstream file;
    std::deque<std::string> queue;
    DebugLogOutputCfg cfg;
    std::atomic<bool> newFileRequested{false};
    std::atomic<uint32_t> failed{0};
};

class DebugLogChannel;

class DebugLog {
public:
    // Free bytes available on the drive that holds the logs; false when they cannot be known.
    using FreeSpaceQuery = std::function<bool(uint64_t& freeBytes)>;

    static constexpr uint64_t kMinFreeBytes = 201326592;  // 192 MiB
    static constexpr std::size_t kMaxQueuedLines = 10000; // beyond this the oldest line is dropped

    // The program-wide log. Tests may create their own instances.
    static DebugLog& instance();

    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // One output appending to log.txt in the working directory, all levels, echoed to the console.
    bool init();
    bool init(const std::vector<DebugLogOutputCfg>& outputs);
    bool startThread();
    void requestNewFile(uint32_t outputId);
    // Throws std::out_of_range ("map::at") for a level outside 0 to 6; the queue stays as it was.
    void enqueue(const std::string& message, int32_t level, uint64_t outputId);
    void closeAllFiles();

    // Test seams; set them before init.
    void setFreeSpaceQuery(FreeSpaceQuery query);
    void setConsole(std::ostream* console);
    // How often the writer asks for the free space again (one second by default).
    void setSpaceRecheckInterval(std::chrono::milliseconds interval);

    bool isInitialized() const { return initialized; }
    bool isRunning() const { return running.load(); }
    bool isStoppedForSpace() const { return stoppedForSpace.load() != 0; }
    std::size_t outputCount() const { return outputs.size(); }
    // The output's level, or None for an output that does not exist.
    int32_t outputLevel(uint64_t outputId) const;
    // The writer thread's id as the kernel numbers it, 0 before the thread runs.
    uint64_t writerThreadId() const { return writerTid.load(); }
    // The path the output writes to now (empty before its file is opened).
    std::string currentPath(uint64_t outputId) const;

    // Stops the writer as program exit does: wakes it, waits for it, writes what was queued before.
    void stop();

private:
    void writerMain();
    void writerPass();
    bool checkFreeSpace(); // false when the log stopped for space
    void stopForSpace(const char* text);
    void openOutput(DebugLogOutput& out);
    void drain(DebugLogOutput& out);
    void wake();
    std::ostream& console() const { return *consoleStream; }
    DebugLogChannel& systemChannel();

    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::thread writer;
    std::atomic<uint64_t> writerTid{0};
    std::atomic<uint32_t> stoppedForSpace{0};
    std::vector<std::unique_ptr<DebugLogOutput>> outputs;
    std::vector<std::string> paths; // writer thread only, except currentPath after the writer is done
    mutable std::mutex pathsMutex;
    bool initialized = false;
    std::mutex mutex; // for the condition variable and wakePending only
    std::condition_variable wakeup;
    bool wakePending = false;
    bool spaceChecked = false;
    std::chrono::steady_clock::time_point lastSpaceCheck;
    std::chrono::milliseconds spaceRecheck{1000};
    FreeSpaceQuery freeSpaceQuery;
    std::ostream* consoleStream;
    std::unique_ptr<DebugLogChannel> ownChannel;
    std::once_flag ownChannelOnce;
};

// A writer's handle on one output: a prefix, a default level and the output number.
class DebugLogChannel {
public:
    DebugLogChannel(const std::string& prefix, int32_t level, uint64_t outputId, DebugLog* log = nullptr);
    ~DebugLogChannel();

    // An empty text writes nothing.
    void write(const char* text);
    // Writes what the stream holds so far, even when that is empty.
    void write(const std::ostringstream& stream);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void print(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int32_t getLevel() const;
    void setLevel(int32_t level);
    uint64_t getOutputId() const;
    void setOutputId(uint64_t outputId);
    std::string getPrefix() const;
    // Always appends one blank, even to an empty text.
    void setPrefix(const std::string& prefix);

private:
    bool passes(int32_t level) const;
    void queue(const std::string& text, int32_t level);
    void vprint(int32_t level, const char* format, va_list args);

    mutable std::mutex mutex;
    int32_t level;
    uint64_t outputId;
    std::string prefix;
    DebugLog* log;
};

// Carries a message string; thrown by nothing in the program, kept for diagnostics code.
class ExceptionWithMessage : public std::exception {
public:
    explicit ExceptionWithMessage(std::string message) : message(std::move(message)) {}
    ~ExceptionWithMessage() override;
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};
