#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZT_NUMBER_SCAN_AVX2 1
#endif

// Passes over long lists of doubles that the compiler leaves one number at a time: four at a time
// with AVX2 where the processor has it, two with SSE2 (every x86-64 processor has it), one at a time
// elsewhere. Each gives, to the last bit, what its plain loop gives.
namespace zt::NumberScan {

// How many numbers a step takes at most: what the processor can do.
enum class Width { one, two, four };

inline Width widest() {
#if defined(ZT_NUMBER_SCAN_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return Width::four;
#endif
#if defined(__SSE2__)
    return Width::two;
#else
    return Width::one;
#endif
}

namespace detail {

#if defined(ZT_NUMBER_SCAN_AVX2)
// What each of four numbers (n0, n1, n2, n3) follows: (the last of `earlier`, n0, n1, n2).
__attribute__((target("avx2"))) inline __m256d before(__m256d now, __m256d earlier) {
    return _mm256_blend_pd(_mm256_permute4x64_pd(now, 0x90), _mm256_permute4x64_pd(earlier, 0xff), 0x1);
}

// The first numbers of copyFiniteNotingForward (or of copyFinite, not `noting`), eight at a time:
// how many it took.
__attribute__((target("avx2"))) inline std::size_t copyEightsAvx2(const std::uint8_t* from, std::size_t count, double* to,
                                                                   std::size_t stride, bool noting, double& last,
                                                                   bool& finite, bool& ahead) {
    const auto* source = reinterpret_cast<const double*>(from);  // read unaligned, as bytes may be
    __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd(), back = _mm256_setzero_pd();
    __m256d carry = _mm256_set1_pd(last);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256d x = _mm256_loadu_pd(source + i), y = _mm256_loadu_pd(source + i + 4);
        _mm256_storeu_pd(to + i, x);
        _mm256_storeu_pd(to + i + 4, y);
        const __m256d dx = _mm256_sub_pd(x, x), dy = _mm256_sub_pd(y, y);
        a = _mm256_or_pd(a, _mm256_cmp_pd(dx, dx, _CMP_UNORD_Q));
        b = _mm256_or_pd(b, _mm256_cmp_pd(dy, dy, _CMP_UNORD_Q));
        if (!noting) continue;
        if (stride == 1) {
            back = _mm256_or_pd(back, _mm256_cmp_pd(x, before(x, carry), _CMP_LT_OQ));
            back = _mm256_or_pd(back, _mm256_cmp_pd(y, before(y, x), _CMP_LT_OQ));
            carry = y;
        } else {
            // The firsts of four pairs, in order.
            const __m256d firsts = _mm256_permute4x64_pd(_mm256_unpacklo_pd(x, y), 0xd8);
            back = _mm256_or_pd(back, _mm256_cmp_pd(firsts, before(firsts, carry), _CMP_LT_OQ));
            carry = firsts;
        }
    }
    finite = finite && _mm256_movemask_pd(_mm256_or_pd(a, b)) == 0;
    ahead = ahead && _mm256_movemask_pd(back) == 0;
    if (noting && i > 0) last = _mm256_cvtsd_f64(_mm256_permute4x64_pd(carry, 0xff));
    return i;
}
#endif

#if defined(__SSE2__)
// As copyEightsAvx2, four at a time.
inline std::size_t copyFoursSse2(const std::uint8_t* from, std::size_t count, double* to, std::size_t stride, bool noting,
                                 double& last, bool& finite, bool& ahead) {
    const auto* source = reinterpret_cast<const double*>(from);  // read unaligned, as bytes may be
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd(), back = _mm_setzero_pd();
    __m128d carry = _mm_set1_pd(last);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128d x = _mm_loadu_pd(source + i), y = _mm_loadu_pd(source + i + 2);
        _mm_storeu_pd(to + i, x);
        _mm_storeu_pd(to + i + 2, y);
        const __m128d dx = _mm_sub_pd(x, x), dy = _mm_sub_pd(y, y);
        a = _mm_or_pd(a, _mm_cmpunord_pd(dx, dx));
        b = _mm_or_pd(b, _mm_cmpunord_pd(dy, dy));
        if (!noting) continue;
        if (stride == 1) {
            // (x0, x1, y0, y1) against (the one before, x0, x1, y0).
            back = _mm_or_pd(back, _mm_cmplt_pd(x, _mm_shuffle_pd(carry, x, 1)));
            back = _mm_or_pd(back, _mm_cmplt_pd(y, _mm_shuffle_pd(x, y, 1)));
            carry = y;
        } else {
            // The firsts of two pairs against the one before each.
            const __m128d firsts = _mm_unpacklo_pd(x, y);
            back = _mm_or_pd(back, _mm_cmplt_pd(firsts, _mm_shuffle_pd(carry, firsts, 1)));
            carry = firsts;
        }
    }
    finite = finite && _mm_movemask_pd(_mm_or_pd(a, b)) == 0;
    ahead = ahead && _mm_movemask_pd(back) == 0;
    if (noting && i > 0) last = _mm_cvtsd_f64(_mm_unpackhi_pd(carry, carry));
    return i;
}
#endif

// The copy, noting what it is asked to, as wide as `width` goes; one at a time for the rest.
inline bool copyWith(Width width, const std::uint8_t* from, std::size_t count, double* to, std::size_t stride,
                     bool noting, double& last, bool& forward) {
    std::size_t i = 0;
    bool finite = true, ahead = true;
    const bool wide = !noting || stride == 1 || stride == 2;
#if defined(ZT_NUMBER_SCAN_AVX2)
    if (wide && width == Width::four) i = copyEightsAvx2(from, count, to, stride, noting, last, finite, ahead);
#endif
#if defined(__SSE2__)
    if (wide && width != Width::one)
        i += copyFoursSse2(from + i * sizeof(double), count - i, to + i, stride, noting, last, finite, ahead);
#endif
    for (; i < count; ++i) {
        double d;
        std::memcpy(&d, from + i * sizeof(double), sizeof d);
        to[i] = d;
        finite &= d - d == 0;
        if (noting && i % stride == 0) {
            ahead &= d >= last;
            last = d;
        }
    }
    if (noting) forward = forward && finite && ahead;
    return finite;
}

}  // namespace detail

// Copies `count` doubles from bytes that may lie unaligned, in one pass that tells whether every
// one is finite.
inline bool copyFinite(const std::uint8_t* from, std::size_t count, double* to, Width width = widest()) {
    double last = 0;
    bool forward = true;
    return detail::copyWith(width, from, count, to, 1, false, last, forward);
}

// As copyFinite, noting besides whether the numbers `stride` apart from the first (1, or 2 for the
// first of each pair) go forward: none below the one before it, the first none below `last`, which
// becomes the last of them. Told only of numbers all finite (the answer is false otherwise).
inline bool copyFiniteNotingForward(const std::uint8_t* from, std::size_t count, double* to, std::size_t stride,
                                    double& last, bool& forward, Width width = widest()) {
    return detail::copyWith(width, from, count, to, stride, true, last, forward);
}

// Writes the pairs a[i], b[i] one after the other into `out` (2 * count numbers); whether every
// b[i] is finite.
inline bool pairUp(const double* a, const double* b, std::size_t count, double* out) {
    std::size_t i = 0;
    bool gap = false;
#if defined(__SSE2__)
    __m128d unordered = _mm_setzero_pd();
    for (; i + 2 <= count; i += 2) {
        const __m128d x = _mm_loadu_pd(a + i), y = _mm_loadu_pd(b + i);
        _mm_storeu_pd(out + 2 * i, _mm_unpacklo_pd(x, y));
        _mm_storeu_pd(out + 2 * i + 2, _mm_unpackhi_pd(x, y));
        const __m128d d = _mm_sub_pd(y, y);
        unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(d, d));
    }
    gap = _mm_movemask_pd(unordered) != 0;
#endif
    for (; i < count; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
        gap |= !(b[i] - b[i] == 0);
    }
    return !gap;
}

// For each i, `up` where low[i] <= high[i], else `down`, bit for bit.
inline void chooseWhereNotAbove(const double* low, const double* high, std::size_t count, double up, double down,
                                double* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d ups = _mm_set1_pd(up), downs = _mm_set1_pd(down);
    for (; i + 2 <= count; i += 2) {
        const __m128d rose = _mm_cmple_pd(_mm_loadu_pd(low + i), _mm_loadu_pd(high + i));
        _mm_storeu_pd(out + i, _mm_or_pd(_mm_and_pd(rose, ups), _mm_andnot_pd(rose, downs)));
    }
#endif
    std::uint64_t upBits = 0, downBits = 0;
    std::memcpy(&upBits, &up, sizeof upBits);
    std::memcpy(&downBits, &down, sizeof downBits);
    for (; i < count; ++i) {
        const std::uint64_t rose = std::uint64_t(0) - std::uint64_t(low[i] <= high[i]);
        const std::uint64_t bits = (upBits & rose) | (downBits & ~rose);
        std::memcpy(out + i, &bits, sizeof bits);
    }
}

}  // namespace zt::NumberScan
