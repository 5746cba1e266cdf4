#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Memory for the texts and small arrays of one parse: the parameter texts of every node and item and the
// arrays that point at them. Allocation bumps a pointer through chunks; nothing is freed on its own, and
// everything goes at once with the arena. One arena serves one parse (the lexer owns it), so the tree costs one
// heap block per chunk instead of one per text.
//
// Nothing may read arena memory in a destructor of the tree: the root deletes the lexer, and with it the arena,
// before it deletes its children.
class A2lTextArena {
public:
    A2lTextArena() = default;
    A2lTextArena(const A2lTextArena&) = delete;
    A2lTextArena& operator=(const A2lTextArena&) = delete;

    // A NUL-terminated copy of text.
    const char* store(std::string_view text);
    // Uninitialised room for n objects of T (T must need no destructor).
    template <class T>
    T* allocate(size_t n)
    {
        return static_cast<T*>(allocateBytes(n * sizeof(T), alignof(T)));
    }

    // Bytes taken from the heap so far.
    size_t reservedBytes() const { return reserved_; }

private:
    void* allocateBytes(size_t bytes, size_t align);

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t reserved_ = 0;
};
