#include "services/data_analysis/AnalysisArena.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zt;

// Columns of many sizes, small and past a huge page, grown one value at a time and reserved at
// once, keep their values apart and aligned; the last given space is reused once given back.
TEST(AnalysisArenaTest, ColumnsKeepTheirValuesApart) {
    AnalysisArena arena;
    std::vector<AnalysisColumn<std::uint64_t>> columns;
    const std::size_t sizes[] = {1, 7, 1000, 300'000, 3, 70'000, 600'000};
    for (std::size_t c = 0; c < std::size(sizes); ++c) {
        columns.emplace_back(AnalysisArenaAllocator<std::uint64_t>(&arena));
        if (c % 2 == 0) columns.back().reserve(sizes[c]);
        for (std::size_t i = 0; i < sizes[c]; ++i) columns.back().push_back(c * 1'000'000 + i);
    }
    AnalysisColumn<std::uint8_t> bytes{AnalysisArenaAllocator<std::uint8_t>(&arena)};
    bytes.assign(5'000'000, 0xab);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(columns[c].data()) % alignof(std::uint64_t), 0u);
        for (std::size_t i = 0; i < sizes[c]; ++i) ASSERT_EQ(columns[c][i], c * 1'000'000 + i) << c << " " << i;
    }
    for (std::uint8_t byte : bytes) ASSERT_EQ(byte, 0xab);

    void* last = arena.allocate(100, 8);
    arena.deallocate(last, 100);
    EXPECT_EQ(arena.allocate(100, 8), last);
    // Without an arena, a column lives on the heap.
    AnalysisColumn<double> heap;
    heap.assign(1000, 2.5);
    EXPECT_EQ(heap[999], 2.5);
}
