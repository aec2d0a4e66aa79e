// depth_api_softfilter through librefine's exports against the plain rules, over sizes that take every
// branch of the resolution switch, one limit and cell limits, a fixed step and a band table, invalid
// values 0 and 8192; worked cases as literal expectations; refused arguments leave the image untouched;
// work buffers of exactly the documented size at any alignment; the further exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "reference/speckle_reference.h"
#include "refine/depth_samples.h"
#include "refine/kernels/speckle.h"
#include "support/plugin_library.h"

namespace {

// Through librefine's exports, or, in the portable test program, straight from the kernel sources built
// into the test without vector code.
#ifdef TQ_KERNEL_LINKED_IN
// Taken as a pointer the test cannot see through, so it is checked like a looked-up export.
template <class T>
__attribute__((noinline)) T linked(T symbol) {
    return symbol;
}
#define TQ_EXPORTED(name) (linked(&name))
#define TQ_EXPORTED_INT(name) (linked(&name))
#else
const tqtest::PluginLibrary& refineLibrary() {
    static const tqtest::PluginLibrary lib("librefine.so");
    return lib;
}

#define TQ_EXPORTED(name) (refineLibrary().symbol<decltype(&name)>(#name))
#define TQ_EXPORTED_INT(name) (refineLibrary().symbol<int*>(#name))
#endif

// Patches of a few depths (so regions of many sizes form), gentle slopes and noise inside them, single
// outliers, and runs of both invalid values.
std::vector<uint16_t> patchyDepth(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    const uint16_t levels[] = {900, 1300, 1700, 2600, 4100, 6000, 8192, 0};
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    std::vector<uint16_t> patch((width / 3 + 1) * (height / 3 + 1));
    for (uint16_t& level : patch) level = levels[rng() % 8];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = rng();
            int v = patch[(y / 3) * (width / 3 + 1) + x / 3];
            if (v != 0 && v != 8192) v += x % 5 + static_cast<int>(r % 7);
            if (r % 53 == 0) v = levels[(r >> 8) % 8];
            if (r % 71 == 0) v = 1000 + static_cast<int>((r >> 4) % 5000);
            px[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(v);
        }
    }
    return px;
}

// A work buffer of exactly 9 bytes per pixel, starting `offset` bytes into its allocation, so any access
// past it is caught by the sanitizers.
struct WorkBuffer {
    std::vector<uint8_t> bytes;
    size_t offset;
    WorkBuffer(int width, int height, size_t at = 0)
        : bytes(at + 9 * static_cast<size_t>(width) * static_cast<size_t>(height), 0xa5), offset(at) {}
    void* get() { return bytes.data() + offset; }
};

struct Call {
    int width, height;
    int maxSize;
    std::vector<uint16_t> cells;  // empty: one limit
    int gridX, gridY;
    tqref::SpeckleRules rules;

    Call(int w, int h, int limit, std::vector<uint16_t> cellLimits = {}, int gx = 4, int gy = 4)
        : width(w), height(h), maxSize(limit), cells(std::move(cellLimits)), gridX(gx), gridY(gy) {}
};

int runKernel(std::vector<uint16_t>& img, const Call& c, size_t offset = 0) {
    static const auto kernel = TQ_EXPORTED(depth_api_softfilter);
    EXPECT_NE(kernel, nullptr);
    if (kernel == nullptr) return -2;
    WorkBuffer work(c.width, c.height, offset);
    const bool banded = !c.rules.lut.empty();
    return kernel(work.get(), img.data(), c.cells.empty() ? nullptr : c.cells.data(), c.width, c.height,
                  banded ? c.rules.lut.data() : nullptr, c.rules.lutShift, static_cast<uint8_t>(c.rules.lut.size()),
                  c.rules.maxDiff, c.maxSize, c.gridX, c.gridY, c.rules.invalid, c.cells.empty() ? 1 : 0);
}

std::vector<uint16_t> expected(std::vector<uint16_t> img, const Call& c) {
    tqref::softfilter(img, c.width, c.height, c.rules, c.maxSize, c.cells, c.gridX, c.gridY);
    return img;
}

const std::vector<uint16_t> kBands = {12, 40, 90, 160, 250, 360, 490};

TEST(SpeckleKernel, EveryBranchFollowsTheRules) {
    struct Size {
        int width, height;
    };
    // 1280, 640, 320, 160 as width or height, 424 wide, 266 high, and sizes that take the full search.
    const Size sizes[] = {{1280, 6}, {7, 1280}, {640, 9},  {10, 640}, {320, 11}, {9, 320},
                          {160, 13}, {12, 160}, {424, 15}, {17, 266}, {266, 17}, {848, 7},
                          {37, 19},  {41, 2},   {1, 1},    {2, 3},    {5, 1}};
    const int maxSizes[] = {0, 3, 6, 40};
    for (const Size& size : sizes) {
        for (uint32_t invalid : {0u, 8192u}) {
            for (bool banded : {false, true}) {
                for (int maxSize : maxSizes) {
                    for (bool cells : {false, true}) {
                        Call c(size.width, size.height, maxSize);
                        c.rules.invalid = invalid;
                        if (banded) {
                            c.rules.lut = kBands;
                            // Shift 4 takes depths of 4096 and above round to band 0 again; shift 20
                            // puts every depth in band 0.
                            c.rules.lutShift = maxSize == 3 ? 4 : (maxSize == 6 ? 20 : 10);
                        }
                        if (cells) {
                            // Some cells remove nothing, some small speckles, some whole patches.
                            c.gridX = size.width >= 3 ? 3 : size.width;
                            c.gridY = size.height >= 2 ? 2 : 1;
                            for (int i = 0; i < c.gridX * c.gridY; ++i)
                                c.cells.push_back(static_cast<uint16_t>(maxSize * i));
                        }
                        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " invalid " << invalid
                                                        << (banded ? " bands" : " fixed") << " max_size " << maxSize
                                                        << (cells ? " cells" : " one limit"));
                        std::vector<uint16_t> img = patchyDepth(size.width, size.height, 7 + maxSize);
                        const std::vector<uint16_t> want = expected(img, c);
                        ASSERT_EQ(runKernel(img, c), 0);
                        ASSERT_EQ(img, want);
                    }
                }
            }
        }
    }
}

// Limits at the ends of their types: an invalid value no pixel can hold (every pixel then joins
// regions), the largest one a pixel can, steps of 0 and beyond any depth difference.
TEST(SpeckleKernel, ExtremeLimitsFollowTheRules) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{640, 9}, {1280, 6}, {160, 13}, {37, 19}};
    for (const Size& size : sizes) {
        for (uint32_t invalid : {65535u, 70000u}) {
            for (uint32_t maxDiff : {0u, 1u, 65535u, 4000000000u}) {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " invalid " << invalid
                                                << " max_diff " << maxDiff);
                Call c(size.width, size.height, 6);
                c.rules.invalid = invalid;
                c.rules.maxDiff = maxDiff;
                std::vector<uint16_t> img = patchyDepth(size.width, size.height, 11);
                img[3] = 65535;
                const std::vector<uint16_t> want = expected(img, c);
                ASSERT_EQ(runKernel(img, c, 3), 0);
                ASSERT_EQ(img, want);
            }
        }
    }
}

TEST(SpeckleKernel, RecordedDepthFollowsTheRules) {
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    if (frames.empty()) GTEST_SKIP() << "no recorded depth beside the checkout";
    for (const tqtest::DepthImage& frame : frames) {
        for (bool banded : {false, true}) {
            SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height << (banded ? " bands" : ""));
            Call c(frame.width, frame.height, 80);
            if (banded) {
                c.rules.lut = {6, 25, 56, 100, 156, 225, 306};
                c.rules.lutShift = 9;
            }
            std::vector<uint16_t> img = frame.pixels;
            const std::vector<uint16_t> want = expected(img, c);
            ASSERT_EQ(runKernel(img, c), 0);
            EXPECT_EQ(img, want);
            EXPECT_NE(img, frame.pixels);  // real depth has speckles
        }
    }
}

// A field of 2000 holding a rectangle of 1000 (rx, ry, rw, rh).
std::vector<uint16_t> island(int width, int height, int rx, int ry, int rw, int rh, uint16_t field = 2000,
                             uint16_t value = 1000) {
    std::vector<uint16_t> img(static_cast<size_t>(width) * height, field);
    for (int y = ry; y < ry + rh; ++y) {
        for (int x = rx; x < rx + rw; ++x) img[static_cast<size_t>(y) * width + x] = value;
    }
    return img;
}

size_t countOf(const std::vector<uint16_t>& img, uint16_t value) {
    size_t n = 0;
    for (uint16_t v : img) n += v == value;
    return n;
}

TEST(SpeckleKernel, WorkedCases) {
    struct Case {
        const char* name;
        int width, height;
        int rx, ry, rw, rh;  // the island of 1000 in 2000
        int maxSize;
        bool removed;
    };
    const Case cases[] = {
        {"3-pixel island, limit 3", 10, 7, 4, 3, 3, 1, 3, true},
        {"3-pixel island, limit 2", 10, 7, 4, 3, 3, 1, 2, false},
        {"island in the corner", 10, 7, 0, 0, 2, 2, 4, true},
        {"island on the right edge", 10, 7, 8, 5, 2, 2, 4, true},
        {"island on the bottom row", 10, 7, 3, 6, 4, 1, 4, true},
        // 640 x 480, max_size 80: anchor search with 20 anchors; a 10 x 8 island at even x and y is 20 blocks.
        {"640x480, 20 anchors at max_size 80", 640, 480, 100, 50, 10, 8, 80, true},
        {"640x480, 21 anchors at max_size 80", 640, 480, 100, 50, 42, 2, 80, false},
        // max_size 3 means the default: 480 anchors.
        {"640x480, 480 anchors at max_size 3", 640, 480, 100, 50, 48, 40, 3, true},
        {"640x480, 504 anchors at max_size 3", 640, 480, 100, 50, 48, 42, 3, false},
        // 848 x 480 takes the full search; max_size 0 means 480 pixels.
        {"848x480, 480 pixels at max_size 0", 848, 480, 300, 200, 24, 20, 0, true},
        {"848x480, 481 pixels at max_size 0", 848, 480, 300, 200, 37, 13, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> img = island(c.width, c.height, c.rx, c.ry, c.rw, c.rh);
        Call call(c.width, c.height, c.maxSize);
        ASSERT_EQ(runKernel(img, call), 0);
        const size_t islandSize = static_cast<size_t>(c.rw) * c.rh;
        EXPECT_EQ(countOf(img, 0), c.removed ? islandSize : 0u);
        EXPECT_EQ(countOf(img, 1000), c.removed ? 0u : islandSize);
    }
}

TEST(SpeckleKernel, InvalidPixelsNeverJoinARegion) {
    // Two pixels of 1000 ringed by invalid pixels inside a field of 1005: the ring keeps them apart from
    // the field, so they are measured on their own.
    std::vector<uint16_t> img(12 * 8, 1005);
    for (int y = 2; y <= 5; ++y) {
        for (int x = 3; x <= 6; ++x) img[y * 12 + x] = 8192;
    }
    img[3 * 12 + 4] = img[3 * 12 + 5] = 1000;
    for (int limit : {1, 2}) {
        SCOPED_TRACE(limit);
        std::vector<uint16_t> out = img;
        Call c(12, 8, limit);
        c.rules.invalid = 8192;
        ASSERT_EQ(runKernel(out, c), 0);
        EXPECT_EQ(countOf(out, 1000), limit == 2 ? 0u : 2u);
        EXPECT_EQ(countOf(out, 8192), limit == 2 ? 16u : 14u);
        EXPECT_EQ(countOf(out, 1005), img.size() - 16);
    }
}

TEST(SpeckleKernel, AnchorSearchFillsKeptBlocks) {
    // 640 x 8 of 1500 with a hole and an outlier in the block of anchor (5, 3), and a block whose anchor
    // is invalid.
    std::vector<uint16_t> img(640 * 8, 1500);
    img[2 * 640 + 4] = 0;     // (4, 2): block of anchor (5, 3)
    img[3 * 640 + 4] = 1600;  // (4, 3): same block, 100 above the anchor
    img[5 * 640 + 9] = 0;     // anchor (9, 5) invalid
    Call c(640, 8, 80);
    c.rules.maxDiff = 50;
    ASSERT_EQ(runKernel(img, c), 0);
    EXPECT_EQ(img[2 * 640 + 4], 1500);
    EXPECT_EQ(img[3 * 640 + 4], 1500);
    for (int at : {4 * 640 + 8, 4 * 640 + 9, 5 * 640 + 8, 5 * 640 + 9}) EXPECT_EQ(img[at], 0) << at;
    EXPECT_EQ(countOf(img, 0), 4u);
}

TEST(SpeckleKernel, CellLimitsGoByTheRegionsFirstPixel) {
    // 40 x 20 in a 2 x 2 grid: cells of 20 x 10 with limits 3, 3 (top) and 2, 2 (bottom). A 3-pixel
    // island in each cell; the one starting in the top right cell reaches into the cell below and goes by
    // its first pixel's limit.
    std::vector<uint16_t> img(40 * 20, 2000);
    const auto at = [&](int x, int y) -> uint16_t& { return img[y * 40 + x]; };
    at(5, 5) = at(6, 5) = at(7, 5) = 1000;        // top left: removed
    at(25, 9) = at(25, 10) = at(25, 11) = 1000;   // top right, reaching down: removed
    at(5, 15) = at(6, 15) = at(7, 15) = 1000;     // bottom left: kept
    at(25, 15) = at(26, 15) = at(27, 15) = 1000;  // bottom right: kept
    Call c(40, 20, 0, {3, 3, 2, 2}, 2, 2);
    ASSERT_EQ(runKernel(img, c), 0);
    EXPECT_EQ(at(6, 5), 0);
    EXPECT_EQ(at(25, 11), 0);
    EXPECT_EQ(at(6, 15), 1000);
    EXPECT_EQ(at(26, 15), 1000);
    EXPECT_EQ(countOf(img, 0), 6u);
}

TEST(SpeckleKernel, WritableDefaultsSetTheLimits) {
    int* defaultLimit = TQ_EXPORTED_INT(Depth_MaxSpeckleSize_640x480);
    const int* maxDiff = TQ_EXPORTED_INT(Depth_MaxDiff);
    ASSERT_NE(defaultLimit, nullptr);
    ASSERT_NE(maxDiff, nullptr);
    EXPECT_EQ(*defaultLimit, 480);
    EXPECT_EQ(*maxDiff, 16);
    // A 6-pixel island on the full search with max_size 0 takes the 640x480 default.
    const std::vector<uint16_t> img = island(30, 20, 10, 10, 3, 2);
    for (int limit : {480, 5}) {
        SCOPED_TRACE(limit);
        *defaultLimit = limit;
        std::vector<uint16_t> out = img;
        Call c(30, 20, 0);
        EXPECT_EQ(runKernel(out, c), 0);
        EXPECT_EQ(countOf(out, 1000), limit == 5 ? 6u : 0u);
    }
    *defaultLimit = 480;
}

TEST(SpeckleKernel, WorstCasesStayInsideAnExactBuffer) {
    struct Case {
        const char* name;
        int width, height;
        int checker;  // side of the squares of a checkerboard whose squares are each a region; 0: one region
    };
    // Squares of one pixel make every pixel a region; of two, every anchor.
    const Case cases[] = {
        {"checkerboard, full", 37, 23, 1},  {"one region, full", 37, 23, 0}, {"checkerboard, anchors", 640, 6, 2},
        {"one region, anchors", 640, 6, 0}, {"one pixel", 1, 1, 0},          {"one pixel row", 1, 9, 1}};
    for (const Case& c : cases) {
        for (size_t offset : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << " offset " << offset);
            std::vector<uint16_t> img(static_cast<size_t>(c.width) * c.height);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    img[y * c.width + x] = c.checker != 0 && (x / c.checker + y / c.checker) % 2 ? 3000 : 1000;
                }
            }
            for (bool cells : {false, true}) {
                Call call(c.width, c.height, 100000);
                if (cells) {
                    call.cells = {65535};
                    call.gridX = call.gridY = 1;
                }
                std::vector<uint16_t> out = img;
                const std::vector<uint16_t> want = expected(img, call);
                ASSERT_EQ(runKernel(out, call, offset), 0);
                EXPECT_EQ(out, want);
            }
        }
    }
}

TEST(SpeckleKernel, RefusesArgumentsItCannotSearch) {
    const auto kernel = TQ_EXPORTED(depth_api_softfilter);
    ASSERT_NE(kernel, nullptr);
    const std::vector<uint16_t> img = patchyDepth(16, 8, 3);
    const uint16_t cells[4] = {5, 5, 5, 5};
    struct Case {
        const char* name;
        bool buffer, data, cellTable, table;
        int width, height, gridX, gridY, singleLimit;
    };
    const Case cases[] = {
        {"null buffer", false, true, false, false, 16, 8, 4, 4, 1},
        {"null image", true, false, false, false, 16, 8, 4, 4, 1},
        {"zero width", true, true, false, false, 0, 8, 4, 4, 1},
        {"negative height", true, true, false, false, 16, -8, 4, 4, 1},
        {"band table size without table", true, true, false, true, 16, 8, 4, 4, 1},
        {"cells without table", true, true, false, false, 16, 8, 2, 2, 0},
        {"grid of 0 columns", true, true, true, false, 16, 8, 0, 2, 0},
        {"grid of 0 rows", true, true, true, false, 16, 8, 2, 0, 0},
        {"grid wider than the image", true, true, true, false, 16, 8, 17, 1, 0},
        {"grid taller than the image", true, true, true, false, 16, 8, 1, 9, 0},
        {"negative grid", true, true, true, false, 16, 8, -2, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> out = img;
        WorkBuffer work(16, 8);
        EXPECT_NE(kernel(c.buffer ? work.get() : nullptr, c.data ? out.data() : nullptr, c.cellTable ? cells : nullptr,
                         c.width, c.height, nullptr, 0, c.table ? 7 : 0, 16, 80, c.gridX, c.gridY, 0, c.singleLimit),
                  0);
        EXPECT_EQ(out, img);
    }
    // Sides the 16-bit coordinates cannot hold; a one-pixel-high image keeps the allocation small.
    for (const auto& size : {std::pair<int, int>{32768, 1}, std::pair<int, int>{1, 32768}}) {
        std::vector<uint16_t> big(32768, 1000);
        big[5] = 3000;
        const std::vector<uint16_t> before = big;
        WorkBuffer work(size.first, size.second);
        EXPECT_NE(kernel(work.get(), big.data(), nullptr, size.first, size.second, nullptr, 0, 0, 16, 80, 4, 4, 0, 1),
                  0);
        EXPECT_EQ(big, before);
    }
    // With one limit the grid is not read.
    std::vector<uint16_t> out = img;
    WorkBuffer work(16, 8);
    EXPECT_EQ(kernel(work.get(), out.data(), nullptr, 16, 8, nullptr, 0, 0, 16, 3, 0, -1, 0, 1), 0);
    Call c(16, 8, 3);
    EXPECT_EQ(out, expected(img, c));
}

// The half-size image of the pixels at odd row and odd column.
std::vector<uint16_t> halfOf(const std::vector<uint16_t>& img, int width, int height) {
    std::vector<uint16_t> half;
    for (int j = 0; j < height / 2; ++j) {
        for (int i = 0; i < width / 2; ++i) half.push_back(img[(2 * j + 1) * width + 2 * i + 1]);
    }
    return half;
}

// Full-size pixels that differ from their half-size pixel by more than maxDiff take its value.
void upSampleInto(std::vector<uint16_t>& img, int width, const std::vector<uint16_t>& half, int halfWidth,
                  int halfHeight, uint32_t maxDiff) {
    for (int y = 0; y < 2 * halfHeight; ++y) {
        for (int x = 0; x < 2 * halfWidth; ++x) {
            const uint16_t h = half[(y / 2) * halfWidth + x / 2];
            uint16_t& v = img[y * width + x];
            if (static_cast<uint32_t>(v > h ? v - h : h - v) > maxDiff) v = h;
        }
    }
}

TEST(SpeckleKernel, FurtherExportsFollowTheirRules) {
    const auto down = TQ_EXPORTED(downSample);
    const auto up = TQ_EXPORTED(upSample_new);
    const auto full = TQ_EXPORTED(Softfilter_new);
    const auto opt = TQ_EXPORTED(softfilterOpt);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(opt, nullptr);
    struct Size {
        int width, height;
    };
    for (const Size& s : {Size{34, 18}, Size{35, 19}, Size{17, 2}, Size{64, 32}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const std::vector<uint16_t> img = patchyDepth(s.width, s.height, 11);
        const int hw = s.width / 2;
        const int hh = s.height / 2;
        std::vector<uint16_t> half(static_cast<size_t>(hw) * hh, 7);
        down(half.data(), img.data(), s.width, s.height);
        EXPECT_EQ(half, halfOf(img, s.width, s.height));

        if (s.width % 2 == 0) {
            std::vector<uint16_t> upped = img;
            std::vector<uint16_t> want = img;
            up(upped.data(), half.data(), hw, hh, 30);
            upSampleInto(want, s.width, half, hw, hh, 30);
            EXPECT_EQ(upped, want);
        }

        tqref::SpeckleRules rules;
        rules.maxDiff = 30;
        std::vector<uint16_t> searched = img;
        WorkBuffer work(s.width, s.height, 1);
        full(work.get(), searched.data(), s.width, s.height, 30, 5, 0);
        std::vector<uint16_t> want = img;
        tqref::speckleFull(want, s.width, s.height, rules, [](int, int) { return 5; });
        EXPECT_EQ(searched, want);

        std::vector<uint16_t> opted = img;
        opt(work.get(), opted.data(), s.width, s.height, 30, 5, 0);
        std::vector<uint16_t> halfWant = halfOf(img, s.width, s.height);
        tqref::speckleFull(halfWant, hw, hh, rules, [](int, int) { return 5; });
        want = img;
        upSampleInto(want, s.width, halfWant, hw, hh, 30);
        EXPECT_EQ(opted, want);
    }
    // Refused arguments change nothing.
    std::vector<uint16_t> img(16, 5);
    WorkBuffer work(4, 4);
    full(nullptr, img.data(), 4, 4, 1, 100, 0);
    full(work.get(), img.data(), 40000, 1, 1, 100, 0);
    opt(work.get(), nullptr, 4, 4, 1, 100, 0);
    down(nullptr, img.data(), 4, 4);
    up(img.data(), nullptr, 2, 2, 0);
    up(img.data(), img.data(), -2, 2, 0);
    EXPECT_EQ(img, std::vector<uint16_t>(16, 5));
}

}  // namespace
