#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Passes over long lists of doubles that the compiler leaves one number at a time: two at a time
// with SSE2 (every x86-64 processor has it), one at a time elsewhere. Each gives, to the last bit,
// what its plain loop gives.
namespace zt::NumberScan {

// Copies `count` doubles from bytes that may lie unaligned, in one pass that tells whether every
// one is finite.
inline bool copyFinite(const std::uint8_t* from, std::size_t count, double* to) {
    std::size_t i = 0;
    bool finite = true;
#if defined(__SSE2__)
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    const auto* source = reinterpret_cast<const double*>(from);  // read unaligned, as bytes may be
    for (; i + 4 <= count; i += 4) {
        const __m128d x = _mm_loadu_pd(source + i), y = _mm_loadu_pd(source + i + 2);
        _mm_storeu_pd(to + i, x);
        _mm_storeu_pd(to + i + 2, y);
        const __m128d dx = _mm_sub_pd(x, x), dy = _mm_sub_pd(y, y);
        a = _mm_or_pd(a, _mm_cmpunord_pd(dx, dx));
        b = _mm_or_pd(b, _mm_cmpunord_pd(dy, dy));
    }
    finite = _mm_movemask_pd(_mm_or_pd(a, b)) == 0;
#endif
    for (; i < count; ++i) {
        double d;
        std::memcpy(&d, from + i * sizeof(double), sizeof d);
        to[i] = d;
        finite &= d - d == 0;
    }
    return finite;
}

// As copyFinite, noting besides whether the numbers `stride` apart from the first (1, or 2 for the
// first of each pair) go forward: none below the one before it, the first none below `last`, which
// becomes the last of them. Told only of numbers all finite (the answer is false otherwise).
inline bool copyFiniteNotingForward(const std::uint8_t* from, std::size_t count, double* to, std::size_t stride,
                                    double& last, bool& forward) {
    std::size_t i = 0;
    bool finite = true, ahead = true;
#if defined(__SSE2__)
    if (stride == 1 || stride == 2) {
        __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
        __m128d back = _mm_setzero_pd();  // a lane set where a number lies below the one before
        __m128d carry = _mm_set1_pd(last);
        const auto* source = reinterpret_cast<const double*>(from);  // read unaligned, as bytes may be
        for (; i + 4 <= count; i += 4) {
            const __m128d x = _mm_loadu_pd(source + i), y = _mm_loadu_pd(source + i + 2);
            _mm_storeu_pd(to + i, x);
            _mm_storeu_pd(to + i + 2, y);
            const __m128d dx = _mm_sub_pd(x, x), dy = _mm_sub_pd(y, y);
            a = _mm_or_pd(a, _mm_cmpunord_pd(dx, dx));
            b = _mm_or_pd(b, _mm_cmpunord_pd(dy, dy));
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
        finite = _mm_movemask_pd(_mm_or_pd(a, b)) == 0;
        ahead = _mm_movemask_pd(back) == 0;
        if (i > 0) last = _mm_cvtsd_f64(_mm_unpackhi_pd(carry, carry));
    }
#endif
    for (; i < count; ++i) {
        double d;
        std::memcpy(&d, from + i * sizeof(double), sizeof d);
        to[i] = d;
        finite &= d - d == 0;
        if (i % stride == 0) {
            ahead &= d >= last;
            last = d;
        }
    }
    forward = forward && finite && ahead;
    return finite;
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
