#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace zt {

// The memory of one analysis's columns, given out in order from large blocks and returned all at
// once. Blocks are asked for in huge pages where the system offers them: a fresh analysis then
// touches a few pages instead of thousands.
class AnalysisArena {
public:
    AnalysisArena() = default;
    ~AnalysisArena();
    AnalysisArena(const AnalysisArena&) = delete;
    AnalysisArena& operator=(const AnalysisArena&) = delete;

    // Room for `bytes` more in one block: the columns of an analysis whose size is known.
    void reserve(std::size_t bytes);
    void* allocate(std::size_t bytes, std::size_t alignment);
    // Gives the space back when it was the last given; otherwise it waits for the arena's end.
    void deallocate(void* pointer, std::size_t bytes) noexcept;

private:
    struct Block {
        void* base = nullptr;
        std::size_t size = 0;
        bool mapped = false;
    };
    void addBlock(std::size_t atLeast);

    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// A standard allocator over an arena; without one, over the heap.
template <typename T>
class AnalysisArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    AnalysisArenaAllocator() noexcept = default;
    explicit AnalysisArenaAllocator(AnalysisArena* arena) noexcept : arena_(arena) {}
    template <typename U>
    AnalysisArenaAllocator(const AnalysisArenaAllocator<U>& other) noexcept : arena_(other.arena()) {}

    T* allocate(std::size_t count) {
        if (!arena_) return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
        return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* pointer, std::size_t count) noexcept {
        // The unsized aligned form: clang before 19 leaves out the sized one without
        // -fsized-deallocation.
        if (!arena_) ::operator delete(pointer, std::align_val_t(alignof(T)));
        else arena_->deallocate(pointer, count * sizeof(T));
    }
    AnalysisArena* arena() const noexcept { return arena_; }
    template <typename U>
    bool operator==(const AnalysisArenaAllocator<U>& other) const noexcept { return arena_ == other.arena(); }

private:
    AnalysisArena* arena_ = nullptr;
};

// A column of an analysis's time line.
template <typename T>
using AnalysisColumn = std::vector<T, AnalysisArenaAllocator<T>>;

}  // namespace zt
