#include "refine/kernels/margin.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_MARGIN_SSE2 1
#endif

namespace {

// Columns judged together by the column scans: one vector of pixels.
constexpr int kBlock = 8;
constexpr uint32_t kNone = 0;  // no column of a block found yet
constexpr int32_t kAbsent = -1;
// How far ahead of the row pass the ends of rows are fetched.
constexpr size_t kPrefetchRows = 4;

inline int64_t clampTo(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

#if TQ_MARGIN_SSE2
// Bit j set where p[j] (j < 16) is invalid: the border runs of a row are searched 16 pixels at a time.
inline unsigned invalidBits16(const uint16_t* p, __m128i zero) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kBlock)), zero);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}
#endif

// Index of the first non-zero pixel of row[begin, end), or end. Only the invalid run next to the border
// is read: the scan stops at the first valid pixel.
int firstValid(const uint16_t* row, int begin, int end) {
    int x = begin;
#if TQ_MARGIN_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; x + 2 * kBlock <= end; x += 2 * kBlock) {
        const unsigned invalid = invalidBits16(row + x, zero);
        if (invalid != 0xffffu) {
            return x + __builtin_ctz(~invalid & 0xffffu);
        }
    }
    for (; x + kBlock <= end; x += kBlock) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const unsigned invalid = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
        if (invalid != 0xffffu) {
            return x + (__builtin_ctz(~invalid & 0xffffu) >> 1);
        }
    }
#endif
    while (x < end && row[x] == 0) {
        ++x;
    }
    return x;
}

// Index of the last non-zero pixel of row[begin, end), or begin - 1.
int lastValid(const uint16_t* row, int begin, int end) {
    int x = end;  // every pixel from x on is invalid
#if TQ_MARGIN_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; x - 2 * kBlock >= begin; x -= 2 * kBlock) {
        const unsigned invalid = invalidBits16(row + x - 2 * kBlock, zero);
        if (invalid != 0xffffu) {
            return x - 2 * kBlock + (31 - __builtin_clz(~invalid & 0xffffu));
        }
    }
    for (; x - kBlock >= begin; x -= kBlock) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - kBlock));
        const unsigned invalid = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
        if (invalid != 0xffffu) {
            return x - kBlock + ((31 - __builtin_clz(~invalid & 0xffffu)) >> 1);
        }
    }
#endif
    while (x > begin && row[x - 1] == 0) {
        --x;
    }
    return x - 1;
}

// Bit j set where p[j] (j < n <= kBlock) is valid.
inline uint32_t validBits(const uint16_t* p, int n) {
#if TQ_MARGIN_SSE2
    if (n == kBlock) {
        const __m128i invalid16 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(invalid16, invalid16))) & 0xffu;
    }
#endif
    uint32_t bits = 0;
    for (int j = 0; j < n; ++j) {
        bits |= static_cast<uint32_t>(p[j] != 0) << j;
    }
    return bits;
}

// Clears row[begin, end) of a row of `width` pixels. Strips are a few pixels wide, so a call to memset per
// strip would cost more than the clearing: whole vectors of zeros are stored, and a last part vector is
// cleared by masking the pixels it holds when a whole vector still fits in the row.
inline void clearRun(uint16_t* row, int64_t begin, int64_t end, int width) {
    int64_t x = begin;
#if TQ_MARGIN_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; x + kBlock <= end; x += kBlock) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), zero);
    }
    if (x < end && x + kBlock <= width) {
        // Lanes 0 .. end - x - 1 are cleared, the others keep their pixels.
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i keep = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<short>(end - x - 1)));
        __m128i* p = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), keep));
        return;
    }
#else
    (void)width;
#endif
    for (; x < end; ++x) {
        row[x] = 0;
    }
}

// How the row strips of one row are cleared: [x_first, min(x_first + left, leftEnd)) when x_first lies
// before leftScanEnd, and [max(x_last - right + 1, rightBegin), x_last] when x_last lies at or after
// rightScanBegin. All bounds are within 0..width.
struct RowRule {
    int leftScanEnd;
    int rightScanBegin;
    int leftEnd;
    int rightBegin;
};

void clearRowStrips(uint16_t* row, int width, const RowRule& rule, int64_t left, int64_t right) {
    // Both ends are found before either strip is cleared: a short row's right strip is the one of its
    // original last pixel.
    const int first = left > 0 ? firstValid(row, 0, rule.leftScanEnd) : rule.leftScanEnd;
    const int last = right > 0 ? lastValid(row, rule.rightScanBegin, width) : rule.rightScanBegin - 1;
    if (first < rule.leftScanEnd) {
        const int64_t end = std::min<int64_t>(first + left, rule.leftEnd);
        clearRun(row, first, end, width);
    }
    if (last >= rule.rightScanBegin) {
        const int64_t begin = std::max<int64_t>(last - right + 1, rule.rightBegin);
        clearRun(row, begin, static_cast<int64_t>(last) + 1, width);
    }
}

// The rows a column strip may reach: below topEnd at the top, from bottomBegin on at the bottom.
struct ColumnBands {
    int topEnd;
    int bottomBegin;
};

ColumnBands columnBands(int height, int limitY) {
    return {static_cast<int>(clampTo(limitY, 0, height)),
            static_cast<int>(clampTo(static_cast<int64_t>(height) - limitY + 1, 0, height))};
}

// Per-column work memory, kept by each thread across calls, so a stream of frames of one width allocates
// nothing after its first frame.
struct ColumnWork {
    std::vector<int32_t> first;     // first valid row of each column within the top band, or kAbsent
    std::vector<int32_t> last;      // last valid row within the bottom band, or kAbsent
    std::vector<int32_t> pending;   // blocks with columns still unfound
    std::vector<uint32_t> found;    // per block: columns found so far

    // False when the memory cannot be had.
    bool fit(int width) {
        const size_t blocks = (static_cast<size_t>(width) + kBlock - 1) / kBlock;
        try {
            first.resize(static_cast<size_t>(width));
            last.resize(static_cast<size_t>(width));
            pending.resize(blocks);
            found.resize(blocks);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        return true;
    }
};

ColumnWork* columnWork(int width) {
    try {
        static thread_local ColumnWork work;
        return work.fit(width) ? &work : nullptr;
    } catch (...) {
        return nullptr;  // the thread's work record itself could not be made
    }
}

inline uint32_t blockMask(int width, int block) {
    const int n = std::min(kBlock, width - block * kBlock);
    return (1u << n) - 1u;
}

// Scans rows y = from, from + step, ... (stopping before `to`) and records in `rows` the row at which each
// column is first seen valid. Blocks of columns leave the scan once all their columns are found, so a
// border of a few invalid rows costs a few rows. `found` holds the blocks' starting state.
void scanColumns(const uint16_t* data, int width, int from, int to, int step, int32_t* rows, ColumnWork& work) {
    const int blocks = static_cast<int>(work.found.size());
    int pendingCount = 0;
    for (int b = 0; b < blocks; ++b) {
        if (work.found[b] != blockMask(width, b)) {
            work.pending[pendingCount++] = b;
        }
    }
    for (int y = from; y != to && pendingCount > 0; y += step) {
        const uint16_t* row = data + static_cast<size_t>(y) * static_cast<size_t>(width);
        int kept = 0;
        for (int i = 0; i < pendingCount; ++i) {
            const int b = work.pending[i];
            const int x0 = b * kBlock;
            const uint32_t full = blockMask(width, b);
            uint32_t fresh = validBits(row + x0, std::min(kBlock, width - x0)) & ~work.found[b];
            if (fresh != kNone) {
                work.found[b] |= fresh;
                for (; fresh != 0; fresh &= fresh - 1) {
                    rows[x0 + __builtin_ctz(fresh)] = y;
                }
            }
            if (work.found[b] != full) {
                work.pending[kept++] = b;
            }
        }
        pendingCount = kept;
    }
}

// Records each column's first valid row within the top band and last valid row within the bottom band.
void findColumnExtents(const uint16_t* data, int width, int height, const ColumnBands& bands, ColumnWork& work) {
    std::fill(work.first.begin(), work.first.end(), kAbsent);
    std::fill(work.last.begin(), work.last.end(), kAbsent);
    std::fill(work.found.begin(), work.found.end(), kNone);
    scanColumns(data, width, 0, bands.topEnd, 1, work.first.data(), work);
    if (bands.bottomBegin >= height) {
        return;
    }
    // When the top band spanned every row, a column not found there has no valid pixel at all: the bottom
    // scan leaves it out instead of reading the whole image a second time.
    const bool wholeImageScanned = bands.topEnd == height;
    for (size_t b = 0; b < work.found.size(); ++b) {
        uint32_t absent = kNone;
        if (wholeImageScanned) {
            const uint32_t full = blockMask(width, static_cast<int>(b));
            absent = full & ~work.found[b];
        }
        work.found[b] = absent;
    }
    scanColumns(data, width, height - 1, bands.bottomBegin - 1, -1, work.last.data(), work);
}

// Clears each column's top strip [first, min(first + margin, topEnd)) and bottom strip
// [max(last - margin + 1, bottomBegin), last].
void clearColumnStrips(uint16_t* data, int width, int marginY, const ColumnBands& bands, const ColumnWork& work) {
    const size_t stride = static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
        const int32_t first = work.first[x];
        if (first != kAbsent) {
            const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + marginY, bands.topEnd);
            for (int64_t y = first; y < end; ++y) {
                data[static_cast<size_t>(y) * stride + x] = 0;
            }
        }
        const int32_t last = work.last[x];
        if (last != kAbsent) {
            const int64_t begin = std::max<int64_t>(static_cast<int64_t>(last) - marginY + 1, bands.bottomBegin);
            for (int64_t y = begin; y <= last; ++y) {
                data[static_cast<size_t>(y) * stride + x] = 0;
            }
        }
    }
}

// Row bounds of the strip rules for limit_x: the left strip is searched before column limit_x, the right
// one after column width - limit_x. `capped` stops the strips at those bounds too.
RowRule rowRule(int width, int limitX, bool capped) {
    const int leftScanEnd = static_cast<int>(clampTo(limitX, 0, width));
    const int rightScanBegin = static_cast<int>(clampTo(static_cast<int64_t>(width) - limitX + 1, 0, width));
    return {leftScanEnd, rightScanBegin, capped ? leftScanEnd : width, capped ? rightScanBegin : 0};
}

// The whole margin filter once the arguments are checked; table null for fixed widths of margin_x.
int marginFilter(uint16_t* data, int width, int height, int marginX, int marginY, int limitX, int limitY,
                 const uint16_t* table) {
    if (width <= 0) {
        return 0;
    }
    const ColumnBands bands = columnBands(height, limitY);
    ColumnWork* work = nullptr;
    if (marginY >= 1) {
        work = columnWork(width);
        if (work == nullptr) {
            return -1;
        }
        findColumnExtents(data, width, height, bands, *work);
    }
    const RowRule rule = rowRule(width, limitX, table != nullptr);
    const size_t stride = static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        uint16_t* row = data + static_cast<size_t>(y) * stride;
        if (static_cast<size_t>(y) + kPrefetchRows < static_cast<size_t>(height)) {
            // Only the two ends of a row are read, too little for the hardware to run ahead of the scan.
            const uint16_t* ahead = row + kPrefetchRows * stride;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + width - 1);
        }
        const int64_t left = table != nullptr ? table[2 * static_cast<size_t>(y)] : marginX;
        const int64_t right = table != nullptr ? table[2 * static_cast<size_t>(y) + 1] : marginX;
        clearRowStrips(row, width, rule, left, right);
    }
    if (work != nullptr) {
        clearColumnStrips(data, width, marginY, bands, *work);
    }
    return 0;
}

}  // namespace

TQ_EXPORT int depth_api_horizontal_margin_filter(uint16_t* data, int width, int height, int margin_x, int limit_x) {
    if (height <= 0) {
        return 0;
    }
    if (data == nullptr) {
        return -1;
    }
    if (margin_x > limit_x) {
        return -2;
    }
    return marginFilter(data, width, height, margin_x, 0, limit_x, 0, nullptr);
}

TQ_EXPORT int depth_api_margin_filter(uint16_t* data, int width, int height, int margin_x, int margin_y, int limit_x,
                                      int limit_y) {
    if (height <= 0) {
        return 0;
    }
    if (data == nullptr) {
        return -1;
    }
    if (margin_x > limit_x || margin_y > limit_y) {
        return -2;
    }
    return marginFilter(data, width, height, margin_x, margin_y, limit_x, limit_y, nullptr);
}

TQ_EXPORT int depth_api_margin_filter_with_chamfer(uint16_t* data, int width, int height, int margin_y, int limit_x,
                                                   int limit_y, const uint16_t* table) {
    if (height <= 0) {
        return 0;
    }
    if (data == nullptr) {
        return -1;
    }
    if (margin_y > limit_y) {
        return -2;
    }
    if (table == nullptr) {
        return -3;
    }
    return marginFilter(data, width, height, 0, margin_y, limit_x, limit_y, table);
}
