#pragma once
#include <QList>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A list of live message objects that reuses its objects from one hand-over to the next, so that decoding
// allocates only while a batch is bigger than every earlier one. The pool owns every object; pointers given
// out stay valid until the next clear() (objects never move).
template <typename T>
class LivePool {
public:
    // The next free object, as the previous user left it: the caller sets every field it hands out.
    T& next()
    {
        if (used == items.size())
            items.push_back(std::make_unique<T>());
        return *items[used++];
    }

    bool empty() const { return used == 0; }
    std::size_t size() const { return used; }
    T& at(std::size_t i) { return *items[i]; }

    QList<T*> pointers() const
    {
        QList<T*> list;
        list.reserve(int(used));
        for (std::size_t i = 0; i < used; ++i)
            list.append(items[i].get());
        return list;
    }

    // Marks every object free; they are kept for reuse.
    void clear() { used = 0; }

    void swap(LivePool& other) noexcept
    {
        items.swap(other.items);
        std::swap(used, other.used);
    }

private:
    std::vector<std::unique_ptr<T>> items;
    std::size_t used = 0;
};
