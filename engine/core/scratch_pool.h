#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Vectors lent out for the length of a call and handed back with their capacity, so a steady frame
// allocates nothing. A walk that calls out (to scripts, hooks, notices) can be re-entered, so each
// call takes a vector of its own.
template <class T>
class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(pool) {
            if (!pool_.free_.empty()) {
                items_ = std::move(pool_.free_.back());
                pool_.free_.pop_back();
            }
            items_.clear();
        }
        ~Lease() {
            items_.clear();
            pool_.free_.push_back(std::move(items_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return items_; }
        std::vector<T>* operator->() { return &items_; }

    private:
        ScratchPool& pool_;
        std::vector<T> items_;
    };

    // At least `vectors` vectors waiting, each with room for `items`.
    void Reserve(std::size_t vectors, std::size_t items) {
        if (free_.size() < vectors) free_.resize(vectors);
        for (std::vector<T>& v : free_) {
            if (v.capacity() < items) v.reserve(items);
        }
    }

private:
    std::vector<std::vector<T>> free_;
};

// A pool for walks that belong to no world (a hierarchy's children, a call's handlers): memory
// only, one per thread.
template <class T>
ScratchPool<T>& ThreadScratch() {
    thread_local ScratchPool<T> pool;
    return pool;
}

}  // namespace engine
