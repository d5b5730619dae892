/*
 * Checks NumberScan's bulk routines at every width the processor offers. It copies doubles out of
 * unaligned bytes while telling whether all are finite, and does the same copy in pieces while
 * tracking whether every stride-th value rises. It also interleaves two lists into pairs while
 * judging only the seconds, and picks one of two given doubles per place by comparing two lists.
 * Lengths up to 9 and near 512 and 1024, with odd values placed at both edges, reach the ends of
 * each step and piece, and every output is compared bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/math/NumberScan.h"

namespace zt {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares doubles by their bits, so -0.0 differs from 0.0 and a NaN matches only the identical
// NaN.
std::uint64_t bitsOf(double d) {
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Lists of every length up to a few past what one step takes, and long ones of odd and even
// length, a value that is not finite or a step back at each place in turn, the edges included.
std::vector<size_t> lengths() {
    std::vector<size_t> out;
    for (size_t n = 0; n <= 9; ++n) out.push_back(n);
    out.insert(out.end(), {511, 512, 513, 1024, 1027});
    return out;
}

// Every width the processor can take.
std::vector<NumberScan::Width> widths() {
    // Width one is always tested. Two is added whenever widest() is not one, and four only when
    // widest() is four, so four brings two with it.
    std::vector<NumberScan::Width> out = {NumberScan::Width::one};
    if (NumberScan::widest() != NumberScan::Width::one) out.push_back(NumberScan::Width::two);
    if (NumberScan::widest() == NumberScan::Width::four) out.push_back(NumberScan::Width::four);
    return out;
}

// Strictly rising finite values 1000, 1000.5, 1001 and so on, so an odd value set in place is the
// only one.
std::vector<double> rising(size_t n) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = 1000.0 + double(i) * 0.5;
    return v;
}

// Every index for short lists. For long lists: the first four, the middle and the last four.
std::vector<size_t> places(size_t n) {
    if (n <= 9) {
        std::vector<size_t> all;
        for (size_t i = 0; i < n; ++i) all.push_back(i);
        return all;
    }
    return {0, 1, 2, 3, n / 2, n - 4, n - 3, n - 2, n - 1};
}

TEST(NumberScan, NumbersCopiedFromAnyAlignmentTellWhetherOneIsNotFinite) {
    for (const size_t n : lengths()) {
        const std::vector<double> clean = rising(n);
        // Shift 1 puts the doubles off 8-byte alignment, and shift 8 moves them by one whole
        // double.
        for (const size_t shift : {size_t(0), size_t(1), size_t(8)}) {
            auto check = [&](const std::vector<double>& values, bool finite, const std::string& what) {
                std::vector<std::uint8_t> bytes(shift + n * sizeof(double));
                if (n) std::memcpy(bytes.data() + shift, values.data(), n * sizeof(double));
                for (const NumberScan::Width width : widths()) {
                    // out starts at 7.0, a value absent from the sources, so a place left
                    // unwritten fails the bit comparison.
                    std::vector<double> out(n, 7.0);
                    const std::string how = what + " width " + std::to_string(int(width));
                    EXPECT_EQ(NumberScan::copyFinite(bytes.data() + shift, n, out.data(), width), finite) << how;
                    // The copy must be complete even when a value is not finite: all n places must
                    // match the source.
                    for (size_t i = 0; i < n; ++i) ASSERT_EQ(bitsOf(out[i]), bitsOf(values[i])) << how << " at " << i;
                }
            };
            const std::string where = std::to_string(n) + " shifted " + std::to_string(shift);
            check(clean, true, where);
            // NaN and both infinities at each chosen place must each make copyFinite return false.
            for (const size_t at : places(n))
                for (const double odd : {kNaN, kInf, -kInf}) {
                    std::vector<double> v = clean;
                    v[at] = odd;
                    check(v, false, where + " at " + std::to_string(at));
                }
        }
    }
}

// Copied in pieces, as a long list is: numbers one apart, or the first of each pair, go forward
// unless one steps back or is not finite, wherever that lies, the edges of a piece included.
TEST(NumberScan, NumbersCopiedInPiecesTellWhetherTheyGoForward) {
    for (const size_t stride : {size_t(1), size_t(2)}) {
        for (const size_t n : lengths()) {
            const size_t count = n * stride;
            std::vector<double> clean(count);
            for (size_t i = 0; i < n; ++i) {
                clean[i * stride] = 1000.0 + double(i);
                // The odd places fall and are never judged, so forward depends on the even places
                // only.
                if (stride == 2) clean[i * stride + 1] = 2000.0 - double(i);  // falling: never counted
            }
            for (const size_t at : places(n)) {
                // Replacements at place at: NaN and infinity are not finite. 999 and 1000 + at -
                // 1.5 fall below the value before, except at place 0. 1000 + at - 1.0 equals the
                // value before, which still counts as forward. 5e9 rises, so the step back comes
                // at the next place unless at is last.
                for (const double odd : {kNaN, kInf, 999.0, 1000.0 + double(at) - 1.5, 1000.0 + double(at) - 1.0, 5e9}) {
                    std::vector<double> v = clean;
                    v[at * stride] = odd;
                    bool expected = true;
                    double before = -kInf;
                    for (size_t i = 0; i < n; ++i) {
                        const double x = v[i * stride];
                        // The expected answer is built the same way as forward is: begin at -inf
                        // and require each judged value to be finite and not below the one before.
                        expected = expected && std::isfinite(x) && x >= before;
                        before = x;
                    }
                    // In pieces of 6 pairs or of all, from bytes one off their alignment, at each width.
                    for (const NumberScan::Width width : widths())
                    for (const size_t piece : {size_t(12), count == 0 ? size_t(1) : count}) {
                        std::vector<std::uint8_t> bytes(1 + count * sizeof(double));
                        if (count) std::memcpy(bytes.data() + 1, v.data(), count * sizeof(double));
                        std::vector<double> out(count);
                        // last and forward carry across calls, so a step back that spans two
                        // pieces is still caught. Per-piece finiteness is ANDed into finite.
                        double last = -kInf;
                        bool forward = true, finite = true;
                        for (size_t from = 0; from < count; from += piece) {
                            const size_t size = std::min(piece, count - from);
                            finite &= NumberScan::copyFiniteNotingForward(bytes.data() + 1 + from * sizeof(double), size,
                                                                          out.data() + from, stride, last, forward, width);
                        }
                        const std::string what = std::to_string(stride) + ", " + std::to_string(n) + " at " +
                                                 std::to_string(at) + " piece " + std::to_string(piece) + " width " +
                                                 std::to_string(int(width));
                        EXPECT_EQ(finite, std::isfinite(odd)) << what;
                        EXPECT_EQ(forward, expected) << what << ": " << odd;
                        // out is compared in full, odd places included, because every double is
                        // copied even though only the stride-th ones are judged.
                        for (size_t i = 0; i < count; ++i) ASSERT_EQ(bitsOf(out[i]), bitsOf(v[i])) << what;
                    }
                }
            }
        }
    }
}

TEST(NumberScan, PairsAreWrittenInTurnAndAGapAmongTheSecondsIsTold) {
    for (const size_t n : lengths()) {
        const std::vector<double> a = rising(n);
        std::vector<double> b(n);
        // b holds -i, with -0.0 at every third place, so the bit comparison also checks that the
        // sign of zero comes through.
        for (size_t i = 0; i < n; ++i) b[i] = i % 3 ? -double(i) : 0.0 * -1.0;
        auto check = [&](const std::vector<double>& first, const std::vector<double>& second, bool finite, const char* what) {
            std::vector<double> out(2 * n, 7.0);
            // pairUp should write first[i] and second[i] to 2i and 2i + 1, and report whether
            // every second is finite.
            EXPECT_EQ(NumberScan::pairUp(first.data(), second.data(), n, out.data()), finite) << what << ", " << n;
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(bitsOf(out[2 * i]), bitsOf(first[i])) << what << ", " << n << " at " << i;
                ASSERT_EQ(bitsOf(out[2 * i + 1]), bitsOf(second[i])) << what << ", " << n << " at " << i;
            }
        };
        check(a, b, true, "finite");
        for (const size_t at : places(n)) {
            std::vector<double> gap = b, firstOdd = a;
            gap[at] = kNaN;
            firstOdd[at] = kInf;  // only the seconds are looked at
            check(a, gap, false, "a gap");
            // An infinite first leaves the result true, since only seconds count.
            check(firstOdd, b, true, "the first not finite");
        }
    }
}

TEST(NumberScan, EachPlaceTakesUpWhereTheLowIsNotAboveTheHighBitForBit) {
    // Colours as the scripts give them, and a NaN whose bits must come through as they are.
    const double up = 4294901760.0;
    double down = 0;
    const std::uint64_t oddNaN = 0x7ff8dead0000beefull;
    std::memcpy(&down, &oddNaN, sizeof down);
    for (const size_t n : lengths()) {
        std::vector<double> low(n), high(n);
        for (size_t i = 0; i < n; ++i) {
            low[i] = double(i % 5);
            high[i] = double(i % 3);
        }
        if (n > 3) {
            // -0.0 <= 0.0 holds, so place 1 takes up. A NaN low fails <=, so place 2 takes down.
            // An infinite high makes place 3 take up.
            low[1] = -0.0, high[1] = 0.0;  // equal
            low[2] = kNaN;                 // never not above
            high[3] = kInf;
        }
        std::vector<double> out(n);
        NumberScan::chooseWhereNotAbove(low.data(), high.data(), n, up, down, out.data());
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(bitsOf(out[i]), bitsOf(low[i] <= high[i] ? up : down)) << n << " at " << i;
    }
}

}  // namespace
}  // namespace zt
