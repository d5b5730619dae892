/*
 * Hands out memory by moving a pointer through the current block and adds a larger block when a
 * request does not fit. The space left in earlier blocks is never used again. On Linux, blocks of
 * at least 1 MiB are mapped and trimmed to 2 MiB alignment, while all others come from
 * aligned_alloc. The destructor releases each block the way it was obtained, and deallocate can
 * only roll back the latest allocation.
 */
#include "services/data_analysis/AnalysisArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zt {

namespace {

constexpr std::size_t arenaHugePage = std::size_t(2) << 20;
// Small analyses take small blocks; each block is at least twice the one before.
constexpr std::size_t arenaSmallBlock = std::size_t(64) << 10;

std::size_t arenaRoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

}  // namespace

AnalysisArena::~AnalysisArena() {
    for (const Block& block : blocks_) {
#if defined(__linux__)
        if (block.mapped) {
            munmap(block.base, block.size);
            continue;
        }
#endif
        std::free(block.base);
    }
}

void AnalysisArena::addBlock(std::size_t atLeast) {
    const std::size_t given = blocks_.empty() ? 0 : blocks_.back().size;
    // Block sizes start at 64 KiB and double: 64 KiB, 128 KiB, 256 KiB, 512 KiB, then 1 MiB, which
    // is the first size to be mapped, rounded up to 2 MiB.
    const std::size_t wanted = std::max({atLeast, 2 * given, arenaSmallBlock});
    Block block;
#if defined(__linux__)
    if (wanted >= arenaHugePage / 2) {
        // Aligned to a huge page, which the kernel may then back in one piece.
        block.size = arenaRoundUp(wanted, arenaHugePage);
        // The mapping is one huge page longer than needed, so an aligned start always exists
        // inside it.
        const std::size_t span = block.size + arenaHugePage;
        void* mapping = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(mapping);
            const std::uintptr_t aligned = arenaRoundUp(start, arenaHugePage);
            // For example, a mapping that starts 1 MiB past a boundary loses its first 1 MiB here
            // and its last 1 MiB just below.
            if (aligned > start) munmap(mapping, aligned - start);
            const std::uintptr_t tail = aligned + block.size;
            if (start + span > tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
            block.base = reinterpret_cast<void*>(aligned);
            block.mapped = true;
#if defined(MADV_HUGEPAGE)
            madvise(block.base, block.size, MADV_HUGEPAGE);
#endif
        }
    }
#endif
    // This path is taken off Linux, for blocks under 1 MiB, or when mmap failed.
    if (!block.base) {
        block.size = arenaRoundUp(wanted, 64);
        block.base = std::aligned_alloc(64, block.size);
        if (!block.base) throw std::bad_alloc();
    }
    blocks_.push_back(block);
    // The new block becomes current, and whatever remained in the previous block is abandoned
    // until destruction.
    next_ = static_cast<char*>(block.base);
    end_ = next_ + block.size;
}

void AnalysisArena::reserve(std::size_t bytes) {
    // With no block yet, both pointers are null and their difference is 0, so any positive request
    // adds a block.
    if (static_cast<std::size_t>(end_ - next_) < bytes) addBlock(bytes);
}

void* AnalysisArena::allocate(std::size_t bytes, std::size_t alignment) {
    alignment = std::max<std::size_t>(alignment, 16);
    auto fit = [&]() -> char* {
        if (!next_) return nullptr;
        char* at = reinterpret_cast<char*>(arenaRoundUp(reinterpret_cast<std::uintptr_t>(next_), alignment));
        // at is checked against end_ first, so that end_ - at is never negative.
        return at <= end_ && static_cast<std::size_t>(end_ - at) >= bytes ? at : nullptr;
    };
    char* at = fit();
    if (!at) {
        // The extra alignment bytes cover the rounding of a base that is only 64-byte aligned, so
        // the second fit succeeds.
        addBlock(bytes + alignment);
        at = fit();
    }
    next_ = at + bytes;
    return at;
}

void AnalysisArena::deallocate(void* pointer, std::size_t bytes) noexcept {
    // Rolls back only the latest allocation. Padding added before it for alignment stays used.
    if (static_cast<char*>(pointer) + bytes == next_) next_ = static_cast<char*>(pointer);
}

}  // namespace zt
