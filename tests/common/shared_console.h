#pragma once
// An output stream that a thread under test and the test itself may use at once, as the standard streams
// may be: every write and every read of the text collected so far takes one lock.
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace vkdtest {

class SharedConsole : public std::ostream {
public:
    SharedConsole() : std::ostream(&buffer) {}
    // Everything written so far.
    std::string str() const { return buffer.text(); }

private:
    class Buffer : public std::streambuf {
    public:
        std::string text() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return collected;
        }

    protected:
        int_type overflow(int_type c) override
        {
            if (traits_type::eq_int_type(c, traits_type::eof()))
                return traits_type::not_eof(c);
            std::lock_guard<std::mutex> lock(mutex);
            collected.push_back(traits_type::to_char_type(c));
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            collected.append(s, std::size_t(n));
            return n;
        }

    private:
        mutable std::mutex mutex;
        std::string collected;
    };
    Buffer buffer;
};

} // namespace vkdtest
