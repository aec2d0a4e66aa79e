#include "refine/kernels/speckle_search.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_SPECKLE_SSE2 1
#endif

namespace refine {

namespace {

// The caller's buffer, cut into the arrays the full search needs. The buffer may start anywhere, so the
// arrays start at the first 4-byte boundary. For `count` pixels they take 4 * count bytes of labels,
// 4 * (count - 1) bytes of stack (each pixel is pushed at most once, a region's first pixel never) and
// count bytes of neighbour masks: the 9 bytes per pixel of the buffer.
struct Work {
    int32_t* labels;  // region of each pixel: 0 none yet, -1 removed, else its number
    uint32_t* stack;  // pixels waiting to grow their region, by index
    uint8_t* edges;   // the neighbours each pixel reaches: kRight | kLeft | kDown | kUp

    Work(void* buffer, size_t count) {
        auto* base = static_cast<uint8_t*>(buffer);
        base += (4 - reinterpret_cast<uintptr_t>(base) % 4) % 4;
        labels = reinterpret_cast<int32_t*>(base);
        stack = reinterpret_cast<uint32_t*>(base + 4 * count);
        edges = base + 8 * count - 4;
        std::memset(labels, 0, count * sizeof(int32_t));
    }
};

// The buffer cut for the anchor search, which has at most a quarter as many anchors as the image has
// pixels, so 36 bytes per anchor: for `count` anchors, 16 * count bytes of row spans (a span's first and
// last anchor and those of the span it was found from; a region has at most one span per anchor), then
// 2 * count bytes of anchor values and count bytes of neighbour masks. A region's anchors are marked in
// their masks (kSeen) instead of being labelled, so the search touches one byte per anchor.
struct AnchorWork {
    uint32_t* spans;
    uint16_t* anchors;
    uint8_t* edges;  // kRight | kLeft | kDown | kUp, and kSeen, kGone as the search goes
    size_t count;

    AnchorWork(void* buffer, size_t anchorCount) : count(anchorCount) {
        auto* base = static_cast<uint8_t*>(buffer);
        base += (4 - reinterpret_cast<uintptr_t>(base) % 4) % 4;
        spans = reinterpret_cast<uint32_t*>(base);
        anchors = reinterpret_cast<uint16_t*>(base + 16 * count);
        edges = base + 18 * count;
    }
};

constexpr uint8_t kRight = 1;
constexpr uint8_t kLeft = 2;
constexpr uint8_t kDown = 4;
constexpr uint8_t kUp = 8;
static_assert(kUp == 2 * kDown, "the upper edges are the lower ones of the row above, moved up a bit");
// Beside the neighbours: the pixel (anchor) belongs to a removed region; the anchor belongs to a region.
constexpr uint8_t kGone = 16;
constexpr uint8_t kSeen = 32;

constexpr int32_t kRemoved = -1;

inline uint32_t absDiff(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

// The largest step between neighbours of one region: fixed, or by the depth band of the pixel grown from.
struct FixedStep {
    uint32_t step;
    uint32_t operator()(uint16_t) const { return step; }
};

struct BandStep {
    const uint16_t* lut;
    uint32_t shift;  // shifts of 16 and more put every value in band 0
    uint32_t last;   // lut_size - 1

    BandStep(const uint16_t* table, uint8_t lutShift, uint8_t lutSize)
        : lut(table), shift(lutShift), last(lutSize - 1u) {}
    uint32_t operator()(uint16_t p) const {
        const uint32_t band = shift < 16 ? (static_cast<uint32_t>(p) >> shift) & 0xffu : 0u;
        return lut[band < last ? band : last];
    }
};

// The size limit of a region, from the position of its first pixel.
struct OneLimit {
    int limit;
    int operator()(int, int) const { return limit; }
};

struct CellLimits {
    const uint16_t* cells;
    int gridX, gridY;
    int cellWidth, cellHeight;

    CellLimits(const uint16_t* limits, int width, int height, int gx, int gy)
        : cells(limits), gridX(gx), gridY(gy), cellWidth(width / gx), cellHeight(height / gy) {}
    int operator()(int x, int y) const {
        const int row = y / cellHeight < gridY ? y / cellHeight : gridY - 1;
        const int column = x / cellWidth < gridX ? x / cellWidth : gridX - 1;
        return cells[static_cast<size_t>(row) * gridX + column];
    }
};

// A limit found by the position of an anchor's pixel.
template <class Limit>
struct AnchorLimit {
    Limit byPixel;
    int operator()(int ax, int ay) const { return byPixel(2 * ax + 1, 2 * ay + 1); }
};

inline uint16_t step16(uint32_t t) {
    return static_cast<uint16_t>(t < 0xffffu ? t : 0xffffu);  // no two pixels differ by more than 65535
}

// The neighbours pixel x of `row` reaches (`up`, `down` null at the image's edges).
template <class Step>
uint8_t edgesOf(const uint16_t* row, const uint16_t* up, const uint16_t* down, int x, int width, Step step,
                uint32_t invalid) {
    const uint16_t p = row[x];
    if (p == invalid) {
        return 0;
    }
    const uint32_t t = step(p);
    const auto reaches = [&](uint16_t q) { return q != invalid && absDiff(q, p) <= t; };
    return static_cast<uint8_t>(
        (x + 1 < width && reaches(row[x + 1]) ? kRight : 0) | (x > 0 && reaches(row[x - 1]) ? kLeft : 0) |
        (down != nullptr && reaches(down[x]) ? kDown : 0) | (up != nullptr && reaches(up[x]) ? kUp : 0));
}

#if TQ_SPECKLE_SSE2
// The neighbours that the eight pixels p reach among q (each with its step t): all-ones lanes.
inline __m128i reachLanes(__m128i p, __m128i q, __m128i t, __m128i invalidLanes, bool invalidFits) {
    const __m128i diff = _mm_or_si128(_mm_subs_epu16(q, p), _mm_subs_epu16(p, q));
    __m128i reach = _mm_cmpeq_epi16(_mm_subs_epu16(diff, t), _mm_setzero_si128());
    if (invalidFits) reach = _mm_andnot_si128(_mm_cmpeq_epi16(q, invalidLanes), reach);
    return reach;
}

// The steps of the eight pixels at `at`: one broadcast for a fixed step, gathered by band otherwise.
template <class Step>
__m128i stepLanes(const Step& step, const uint16_t* at, uint16_t (&steps)[8]) {
    if constexpr (std::is_same<Step, FixedStep>::value) {
        return _mm_set1_epi16(static_cast<int16_t>(step16(step(0))));
    } else {
        for (int k = 0; k < 8; ++k) steps[k] = step16(step(at[k]));
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps));
    }
}
#endif

// Marks in `edges` the neighbours each pixel reaches: those inside the image, valid and within the step
// of the pixel. Pixels equal to `invalid` reach nothing. The region search then needs neither bounds
// checks nor pixel values.
template <class Step>
void markEdges(const uint16_t* data, uint8_t* edges, int width, int height, Step step, uint32_t invalid) {
    const size_t stride = static_cast<size_t>(width);
#if TQ_SPECKLE_SSE2
    const bool invalidFits = invalid <= 0xffffu;
    const __m128i invalidLanes = _mm_set1_epi16(static_cast<int16_t>(invalid & 0xffffu));
    const __m128i none = _mm_setzero_si128();
    uint16_t steps[8];
#endif
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = data + static_cast<size_t>(y) * stride;
        const uint16_t* up = y > 0 ? row - stride : nullptr;
        const uint16_t* down = y + 1 < height ? row + stride : nullptr;
        uint8_t* out = edges + static_cast<size_t>(y) * stride;
        int x = 0;
        if (width > 0) out[x++] = edgesOf(row, up, down, 0, width, step, invalid);
#if TQ_SPECKLE_SSE2
        if constexpr (std::is_same<Step, FixedStep>::value) {
            // A fixed step makes every edge two-way: a pixel reaches its left neighbour when that one
            // reaches it to the right, and its upper neighbour when that one reaches it downwards. So only
            // the right and lower neighbours are compared; the left edges are the right ones moved up a
            // lane, and the upper edges are read back from the row above.
            const __m128i t = _mm_set1_epi16(static_cast<int16_t>(step16(step(0))));
            const __m128i all = _mm_cmpeq_epi16(none, none);
            const __m128i downFlag = _mm_set1_epi16(kDown);
            __m128i carry = _mm_cvtsi32_si128((out[0] & kRight) != 0 ? 0xffff : 0);
            for (; x + 9 <= width; x += 8) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i valid = invalidFits ? _mm_xor_si128(_mm_cmpeq_epi16(p, invalidLanes), all) : all;
                const auto near = [&](const uint16_t* at) {
                    return _mm_and_si128(valid, reachLanes(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), t,
                                                           invalidLanes, invalidFits));
                };
                const __m128i right = near(row + x + 1);
                const __m128i left = _mm_or_si128(_mm_slli_si128(right, 2), carry);
                carry = _mm_srli_si128(right, 14);
                __m128i m = _mm_or_si128(_mm_and_si128(right, _mm_set1_epi16(kRight)),
                                         _mm_and_si128(left, _mm_set1_epi16(kLeft)));
                if (down != nullptr) m = _mm_or_si128(m, _mm_and_si128(near(down + x), downFlag));
                if (up != nullptr) {
                    const __m128i above = _mm_and_si128(
                        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out - stride + x)), none),
                        downFlag);
                    m = _mm_or_si128(m, _mm_add_epi16(above, above));  // kDown above is kUp here
                }
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(m, none));
            }
        }
        // Eight pixels at a time, each with both row neighbours inside the row.
        for (; x + 9 <= width; x += 8) {
            const __m128i t = stepLanes(step, row + x, steps);
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const auto near = [&](const uint16_t* at) {
                return reachLanes(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), t, invalidLanes,
                                  invalidFits);
            };
            __m128i m = _mm_and_si128(near(row + x + 1), _mm_set1_epi16(kRight));
            m = _mm_or_si128(m, _mm_and_si128(near(row + x - 1), _mm_set1_epi16(kLeft)));
            if (down != nullptr) m = _mm_or_si128(m, _mm_and_si128(near(down + x), _mm_set1_epi16(kDown)));
            if (up != nullptr) m = _mm_or_si128(m, _mm_and_si128(near(up + x), _mm_set1_epi16(kUp)));
            if (invalidFits) m = _mm_andnot_si128(_mm_cmpeq_epi16(p, invalidLanes), m);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(m, none));
        }
#endif
        for (; x < width; ++x) out[x] = edgesOf(row, up, down, x, width, step, invalid);
    }
}

// Grows the region `label` from pixel i, already labelled, over the unlabelled neighbours each of its
// pixels reaches. Returns the region's size.
size_t growRegion(const Work& work, size_t stride, uint32_t i, int32_t label) {
    int32_t* labels = work.labels;
    const uint8_t* edges = work.edges;
    uint32_t* const bottom = work.stack;
    uint32_t* top = bottom;
    const uint32_t rowStep = static_cast<uint32_t>(stride);
    size_t count = 0;
    for (;;) {
        ++count;
        const uint8_t m = edges[i];
        const auto take = [&](uint32_t j) {
            if (labels[j] == 0) {
                labels[j] = label;
                *top++ = j;
            }
        };
        // The neighbour pushed last is taken next, so a neighbour in the row (the right one first) is
        // taken at once without the stack: a region is walked along its rows, which keeps the labels it
        // touches in cache and most of its pixels off the stack.
        if (m & kUp) take(i - rowStep);
        if (m & kDown) take(i + rowStep);
        const bool left = (m & kLeft) && labels[i - 1] == 0;
        if ((m & kRight) && labels[i + 1] == 0) {
            if (left) {
                labels[i - 1] = label;
                *top++ = i - 1;
            }
            labels[++i] = label;
            continue;
        }
        if (left) {
            labels[--i] = label;
            continue;
        }
        if (top == bottom) {
            return count;
        }
        i = *--top;
    }
}

// Sets every pixel of the region `label`, which holds pixel i, to the removed value and marks it removed.
// A speckle is small by definition, so walking it once more costs little.
void removeRegion(const Work& work, uint16_t* data, size_t stride, uint32_t i, int32_t label, uint16_t removed) {
    int32_t* labels = work.labels;
    uint8_t* edges = work.edges;
    uint32_t* const bottom = work.stack;
    uint32_t* top = bottom;
    const uint32_t rowStep = static_cast<uint32_t>(stride);
    labels[i] = kRemoved;
    for (;;) {
        data[i] = removed;
        const uint8_t m = edges[i];
        edges[i] = static_cast<uint8_t>(m | kGone);
        const auto take = [&](uint32_t j) {
            if (labels[j] == label) {
                labels[j] = kRemoved;
                *top++ = j;
            }
        };
        if (m & kUp) take(i - rowStep);
        if (m & kDown) take(i + rowStep);
        if (m & kLeft) take(i - 1);
        if (m & kRight) take(i + 1);
        if (top == bottom) {
            return;
        }
        i = *--top;
    }
}

// Whether any of the eight pixels at `row` is valid and unlabelled.
inline bool anyOpen(const uint16_t* row, const int32_t* labels, uint32_t invalid) {
#if TQ_SPECKLE_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i unlabelled =
        _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(labels)), zero),
                        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(labels + 4)), zero));
    __m128i open = unlabelled;
    if (invalid <= 0xffffu) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        open = _mm_andnot_si128(_mm_cmpeq_epi16(pixels, _mm_set1_epi16(static_cast<int16_t>(invalid))), open);
    }
    return _mm_movemask_epi8(open) != 0;
#else
    bool open = false;
    for (int k = 0; k < 8; ++k) open |= (labels[k] == 0) & (row[k] != invalid);
    return open;
#endif
}

// Every pixel in raster order: an unlabelled valid pixel starts a region, which is grown and judged at
// once; a speckle is removed there and then, so the scan itself only ever passes over labelled pixels.
template <class Step, class Limit>
void searchRegions(const Work& work, uint16_t* data, int width, int height, Step step, Limit limit, uint32_t invalid) {
    markEdges(data, work.edges, width, height, step, invalid);
    const uint16_t removed = static_cast<uint16_t>(invalid);
    const size_t stride = static_cast<size_t>(width);
    int32_t label = 0;
    for (int y = 0; y < height; ++y) {
        uint16_t* row = data + static_cast<size_t>(y) * stride;
        int32_t* rowLabels = work.labels + static_cast<size_t>(y) * stride;
        int x = 0;
        while (x < width) {
            // Most pixels were taken by a region grown earlier: eight at a time are passed over.
            constexpr int kBlock = 8;
            if (x + kBlock <= width && !anyOpen(row + x, rowLabels + x, invalid)) {
                x += kBlock;
                continue;
            }
            if (rowLabels[x] != 0 || row[x] == invalid) {
                ++x;
                continue;
            }
            rowLabels[x] = ++label;
            const uint32_t i = static_cast<uint32_t>(static_cast<size_t>(y) * stride + static_cast<size_t>(x));
            const size_t size = growRegion(work, stride, i, label);
            if (static_cast<int64_t>(size) <= limit(x, y)) {
                removeRegion(work, data, stride, i, label, removed);
            }
            ++x;
        }
    }
}

template <class Step, class Limit>
void searchPixels(void* buffer, uint16_t* data, int width, int height, Step step, Limit limit, uint32_t invalid) {
    const Work work(buffer, static_cast<size_t>(width) * static_cast<size_t>(height));
    searchRegions(work, data, width, height, step, limit, invalid);
}

// Gathers the anchors of a row (pixels 1, 3, 5, ...) into `out`.
void gatherAnchors(const uint16_t* row, uint16_t* out, int anchors) {
    int ax = 0;
#if TQ_SPECKLE_SSE2
    // The odd pixels sit in the high halves of 32-bit lanes; biased by 32768 they pack without saturating.
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    for (; ax + 8 <= anchors; ax += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * ax));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * ax + 8));
        const __m128i a = _mm_sub_epi32(_mm_srli_epi32(lo, 16), bias32);
        const __m128i b = _mm_sub_epi32(_mm_srli_epi32(hi, 16), bias32);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ax), _mm_xor_si128(_mm_packs_epi32(a, b), bias16));
    }
#endif
    for (; ax < anchors; ++ax) out[ax] = row[2 * ax + 1];
}

// Judges the 2 x 2 blocks of one row of anchors: `below` is the anchors' row, `above` the row before it.
// A block whose anchor is invalid or removed becomes `removed`; in a kept block the pixels that differ
// from the anchor by more than its step take the anchor's value.
template <class Step>
void judgeBlocks(uint16_t* below, uint16_t* above, const uint8_t* edges, int anchors, Step step, uint32_t invalid) {
    const uint16_t removed = static_cast<uint16_t>(invalid);
    int ax = 0;
#if TQ_SPECKLE_SSE2
    // Eight blocks at a time: each anchor is spread over its block's two lanes of a row, and so are its
    // step and its verdict.
    const bool invalidFits = invalid <= 0xffffu;
    const __m128i invalidLanes = _mm_set1_epi16(static_cast<int16_t>(removed));
    const __m128i goneFlag = _mm_set1_epi16(kGone);
    const __m128i zero = _mm_setzero_si128();
    uint16_t steps[8];
    for (; ax + 8 <= anchors; ax += 8) {
        __m128i t8;
        if constexpr (std::is_same<Step, FixedStep>::value) {
            t8 = _mm_set1_epi16(static_cast<int16_t>(step16(step(0))));
        } else {
            for (int k = 0; k < 8; ++k) steps[k] = step16(step(below[2 * (ax + k) + 1]));
            t8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps));
        }
        const __m128i flags = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(edges + ax)), zero);
        const __m128i gone8 = _mm_cmpeq_epi16(_mm_and_si128(flags, goneFlag), goneFlag);
        for (int half = 0; half < 2; ++half) {
            const size_t at = 2 * static_cast<size_t>(ax) + 8 * half;
            const __m128i t = half == 0 ? _mm_unpacklo_epi16(t8, t8) : _mm_unpackhi_epi16(t8, t8);
            __m128i gone = half == 0 ? _mm_unpacklo_epi16(gone8, gone8) : _mm_unpackhi_epi16(gone8, gone8);
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + at));
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + at));
            const __m128i anchor =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
            if (invalidFits) gone = _mm_or_si128(gone, _mm_cmpeq_epi16(anchor, invalidLanes));
            // A kept block keeps the pixels within [anchor - step, anchor + step] (saturated, which is
            // exactly |pixel - anchor| <= step) and takes the anchor's value elsewhere; a removed block has
            // an empty range and takes the removed value everywhere. Without branches: whether a block
            // changes depends on the depth noise, which no predictor follows.
            const __m128i low = _mm_or_si128(_mm_subs_epu16(anchor, t), gone);
            const __m128i high = _mm_andnot_si128(gone, _mm_adds_epu16(anchor, t));
            const __m128i fill = _mm_or_si128(_mm_and_si128(gone, invalidLanes), _mm_andnot_si128(gone, anchor));
            const auto judge = [&](__m128i v) {
                const __m128i outside = _mm_or_si128(_mm_subs_epu16(low, v), _mm_subs_epu16(v, high));
                const __m128i keep = _mm_cmpeq_epi16(outside, zero);
                return _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, fill));
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(below + at), judge(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(above + at), judge(u));
        }
    }
#endif
    for (; ax < anchors; ++ax) {
        const size_t x = 2 * static_cast<size_t>(ax) + 1;
        const uint16_t anchor = below[x];
        if (anchor == invalid || (edges[ax] & kGone) != 0) {
            below[x] = below[x - 1] = above[x] = above[x - 1] = removed;
            continue;
        }
        const uint32_t t = step(anchor);
        if (absDiff(below[x - 1], anchor) > t) below[x - 1] = anchor;
        if (absDiff(above[x], anchor) > t) above[x] = anchor;
        if (absDiff(above[x - 1], anchor) > t) above[x - 1] = anchor;
    }
}

// The anchor search's region growth, a row span at a time: a span is marked whole, and its anchors' steps
// up and down then start the spans of the rows beside it. An anchor of a span reaches nothing new in its
// own row (its row neighbours are in the span or were refused by the span's ends), so a region is the
// same set of anchors as one grown anchor by anchor, in any order. The spans are kept in a list, so a
// speckle is found again from it.
struct SpanGrowth {
    uint8_t* edges;
    uint32_t* spans;
    size_t count;     // anchors in all
    int64_t rowStep;  // anchors a row

    // Marks the span around anchor i, already marked: the unmarked anchors reached by steps to the left
    // from i and by steps to the right from i. Returns its first and last anchor.
    void spanAround(uint32_t i, uint32_t& first, uint32_t& last) const {
        uint32_t l = i;
        while ((edges[l] & kLeft) != 0 && (edges[l - 1] & kSeen) == 0) edges[--l] |= kSeen;
        uint32_t r = i;
#if TQ_SPECKLE_SSE2
        // A span found on the walk down a surface usually runs the width of the surface: its end is found
        // sixteen anchors at a time (an anchor steps on while it reaches its right neighbour and that one
        // is unmarked), and the anchors up to it are marked after, so no load waits for a store.
        const __m128i zero = _mm_setzero_si128();
        const __m128i right = _mm_set1_epi8(static_cast<char>(kRight));
        const __m128i seen = _mm_set1_epi8(static_cast<char>(kSeen));
        uint32_t end = r;
        for (;;) {
            if (end + 17 > count) {
                while ((edges[end] & kRight) != 0 && (edges[end + 1] & kSeen) == 0) ++end;
                break;
            }
            const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edges + end));
            const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edges + end + 1));
            const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(from, right), zero),
                                               _mm_cmpeq_epi8(_mm_and_si128(to, seen), seen));
            const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(stops));
            if (stop != 0) {
                end += static_cast<uint32_t>(__builtin_ctz(stop));
                break;
            }
            end += 16;
        }
        for (; r + 16 <= end; r += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(edges + r + 1);
            _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), seen));
        }
        while (r < end) edges[++r] |= kSeen;
#else
        while ((edges[r] & kRight) != 0 && (edges[r + 1] & kSeen) == 0) edges[++r] |= kSeen;
#endif
        first = l;
        last = r;
    }

    // The first anchor x in [from, to] that reaches an unmarked anchor x + offset across `flag` (kDown
    // or kUp), or to + 1 when there is none.
    int64_t nextOpen(uint8_t flag, int64_t offset, int64_t from, int64_t to) const {
        int64_t x = from;
#if TQ_SPECKLE_SSE2
        // Along most of a span the row beside it is marked already or out of reach: sixteen anchors at a
        // time, where the masks beside them lie inside the image (the flag alone guards the edge rows).
        const __m128i zero = _mm_setzero_si128();
        const __m128i flagLanes = _mm_set1_epi8(static_cast<char>(flag));
        const __m128i seen = _mm_set1_epi8(static_cast<char>(kSeen));
        for (; x + 15 <= to && x + offset >= 0 && static_cast<size_t>(x + offset + 16) <= count; x += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edges + x));
            const __m128i beside = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edges + x + offset));
            const __m128i open = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_and_si128(here, flagLanes), zero),
                                                  _mm_cmpeq_epi8(_mm_and_si128(beside, seen), zero));
            const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(open));
            if (found != 0) {
                return x + __builtin_ctz(found);
            }
        }
#endif
        for (; x <= to; ++x) {
            if ((edges[x] & flag) != 0 && (edges[x + offset] & kSeen) == 0) break;
        }
        return x;
    }

    // Grows the region of anchor i, already marked; its spans are left in `spans`, as many as returned
    // in `spanCount`. Returns the region's size in anchors.
    size_t grow(uint32_t i, size_t& spanCount) const {
        uint32_t first = 0;
        uint32_t last = 0;
        spanAround(i, first, last);
        size_t size = last - first + 1;
        uint32_t* end = spans;
        // The first span was found from no other: an empty range.
        *end++ = first;
        *end++ = last;
        *end++ = 1;
        *end++ = 0;
        for (const uint32_t* next = spans; next != end; next += 4) {
            first = next[0];
            last = next[1];
            const int64_t fromFirst = next[2];
            const int64_t fromLast = next[3];
            // The anchors x in [from, to] that reach an unmarked anchor x + offset start new spans
            // there; a new span covers the anchors after it that it reaches, which are then passed over.
            const auto across = [&](uint8_t flag, int64_t offset, int64_t from, int64_t to) {
                for (int64_t x = nextOpen(flag, offset, from, to); x <= to; x = nextOpen(flag, offset, x + 1, to)) {
                    const uint32_t j = static_cast<uint32_t>(x + offset);
                    edges[j] |= kSeen;
                    uint32_t l = 0;
                    uint32_t r = 0;
                    spanAround(j, l, r);
                    size += r - l + 1;
                    *end++ = l;
                    *end++ = r;
                    *end++ = first;
                    *end++ = last;
                    x = static_cast<int64_t>(r) - offset;
                }
            };
            // The anchors beside a span in the row of the span it was found from are that span's, all
            // marked: only the rest of that row is looked at, so a surface is walked without looking back.
            for (const int64_t offset : {rowStep, -rowStep}) {
                const uint8_t flag = offset > 0 ? kDown : kUp;
                const int64_t skipFirst = fromFirst - offset;
                const int64_t skipLast = fromLast - offset;
                if (skipFirst > skipLast || skipLast < first || skipFirst > last) {
                    across(flag, offset, first, last);
                } else {
                    across(flag, offset, first, skipFirst - 1);
                    across(flag, offset, skipLast + 1, last);
                }
            }
        }
        spanCount = static_cast<size_t>(end - spans) / 4;
        return size;
    }

    // Marks every anchor of the spans left by grow as removed.
    void remove(size_t spanCount) const {
        for (size_t k = 0; k < spanCount; ++k) {
            for (uint32_t x = spans[4 * k]; x <= spans[4 * k + 1]; ++x) edges[x] |= kGone;
        }
    }
};

// Whether any of the sixteen anchors at `row` is valid and unmarked.
inline bool anyOpenAnchor(const uint16_t* row, const uint8_t* edges, uint32_t invalid) {
#if TQ_SPECKLE_SSE2
    const __m128i seen = _mm_set1_epi8(static_cast<char>(kSeen));
    const __m128i unmarked = _mm_cmpeq_epi8(
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(edges)), seen), _mm_setzero_si128());
    __m128i open = unmarked;
    if (invalid <= 0xffffu) {
        const __m128i invalidLanes = _mm_set1_epi16(static_cast<int16_t>(invalid));
        const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), invalidLanes);
        const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8)), invalidLanes);
        open = _mm_andnot_si128(_mm_packs_epi16(lo, hi), open);
    }
    return _mm_movemask_epi8(open) != 0;
#else
    bool open = false;
    for (int k = 0; k < 16; ++k) open |= ((edges[k] & kSeen) == 0) & (row[k] != invalid);
    return open;
#endif
}

// The regions are found on the anchors (odd x, odd y) gathered into an image of their own, and each
// 2 x 2 block ending at its anchor is judged: an invalid or removed anchor invalidates the whole block; a
// kept anchor fills the pixels of its block that stray from it by more than its step, so single holes and
// outliers inside a surface take the surface's value. A last odd row or column is left alone.
template <class Step, class Limit>
void searchAnchors(void* buffer, uint16_t* data, int width, int height, Step step, Limit limit, uint32_t invalid) {
    const int anchorsX = width / 2;
    const int anchorsY = height / 2;
    if (anchorsX == 0 || anchorsY == 0) {
        return;
    }
    const size_t count = static_cast<size_t>(anchorsX) * static_cast<size_t>(anchorsY);
    const AnchorWork work(buffer, count);
    const size_t stride = static_cast<size_t>(width);
    for (int ay = 0; ay < anchorsY; ++ay) {
        gatherAnchors(data + (2 * static_cast<size_t>(ay) + 1) * stride,
                      work.anchors + static_cast<size_t>(ay) * anchorsX, anchorsX);
    }
    markEdges(work.anchors, work.edges, anchorsX, anchorsY, step, invalid);
    const SpanGrowth growth{work.edges, work.spans, count, anchorsX};
    const AnchorLimit<Limit> limitOf{limit};
    for (int ay = 0; ay < anchorsY; ++ay) {
        const uint16_t* row = work.anchors + static_cast<size_t>(ay) * anchorsX;
        const uint8_t* rowEdges = work.edges + static_cast<size_t>(ay) * anchorsX;
        int ax = 0;
        while (ax < anchorsX) {
            // Most anchors were taken by a region grown earlier: sixteen at a time are passed over.
            constexpr int kBlock = 16;
            if (ax + kBlock <= anchorsX && !anyOpenAnchor(row + ax, rowEdges + ax, invalid)) {
                ax += kBlock;
                continue;
            }
            if ((rowEdges[ax] & kSeen) != 0 || row[ax] == invalid) {
                ++ax;
                continue;
            }
            const uint32_t i = static_cast<uint32_t>(static_cast<size_t>(ay) * anchorsX + static_cast<size_t>(ax));
            work.edges[i] |= kSeen;
            size_t spanCount = 0;
            const size_t size = growth.grow(i, spanCount);
            if (static_cast<int64_t>(size) <= limitOf(ax, ay)) {
                growth.remove(spanCount);
            }
            ++ax;
        }
        // Every region holding an anchor of this row has been grown and judged by now, since a region is
        // judged at its first anchor: the row's blocks are judged while they are in cache.
        uint16_t* below = data + (2 * static_cast<size_t>(ay) + 1) * stride;
        judgeBlocks(below, below - stride, rowEdges, anchorsX, step, invalid);
    }
}

}  // namespace

void Softfilter(void* buffer, uint16_t* data, int width, int height, uint32_t max_diff, int max_size,
                uint32_t invalid) {
    searchPixels(buffer, data, width, height, FixedStep{max_diff}, OneLimit{max_size}, invalid);
}

void Softfilter_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                    uint8_t lut_size, int max_size, uint32_t invalid) {
    searchPixels(buffer, data, width, height, BandStep(lut, lut_shift, lut_size), OneLimit{max_size}, invalid);
}

void SoftfilterCells(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                     int grid_y, uint32_t max_diff, uint32_t invalid) {
    searchPixels(buffer, data, width, height, FixedStep{max_diff},
                 CellLimits(cell_limits, width, height, grid_x, grid_y), invalid);
}

void SoftfilterCells_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                         int grid_y, const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, uint32_t invalid) {
    searchPixels(buffer, data, width, height, BandStep(lut, lut_shift, lut_size),
                 CellLimits(cell_limits, width, height, grid_x, grid_y), invalid);
}

void softfilterPyramid(void* buffer, uint16_t* data, int width, int height, uint32_t max_diff, int max_size,
                       uint32_t invalid) {
    searchAnchors(buffer, data, width, height, FixedStep{max_diff}, OneLimit{max_size}, invalid);
}

void softfilterPyramid_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                           uint8_t lut_size, int max_size, uint32_t invalid) {
    searchAnchors(buffer, data, width, height, BandStep(lut, lut_shift, lut_size), OneLimit{max_size}, invalid);
}

void filterSpecklePyramid(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                          int grid_y, uint32_t max_diff, uint32_t invalid) {
    searchAnchors(buffer, data, width, height, FixedStep{max_diff},
                  CellLimits(cell_limits, width, height, grid_x, grid_y), invalid);
}

void filterSpecklePyramid_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits,
                              int grid_x, int grid_y, const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size,
                              uint32_t invalid) {
    searchAnchors(buffer, data, width, height, BandStep(lut, lut_shift, lut_size),
                  CellLimits(cell_limits, width, height, grid_x, grid_y), invalid);
}

}  // namespace refine
