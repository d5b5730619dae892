#pragma once

#include <cstddef>

#if defined(_MSC_VER) && !defined(__clang__)
#include <xmmintrin.h>
#endif

namespace zt {

// How many rows ahead a walk over scattered rows asks for the memory of the row it reads later.
inline constexpr std::size_t rowPrefetchDistance = 12;

// Asks the processor to bring the memory at the address into its cache for a read soon; a hint
// with no effect on what the program does.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#elif defined(_MSC_VER)
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
    (void)address;
#endif
}

}  // namespace zt
