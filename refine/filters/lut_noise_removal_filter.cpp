/*
 * Configures a speckle filter whose size limit differs per cell of a 4 x 4 grid. The arguments are
 * 16 cell limits followed by the minimum step, width and height that parseAnchor reads. The
 * working cell limits are the configured ones passed through scaleLimit with the factor the base
 * supplies. The kernel receives the working table with the grid side and the single flag off.
 */
#include "refine/filters/lut_noise_removal_filter.h"

#include <cstdio>

#include "common/config_args.h"

namespace refine {

namespace {

// The parameter count is 16 cell rows plus min_diff, width and height, 19 in all.
constexpr SpeckleFilterTraits kTraits{
    "max_lut_0, integer, 1, 2000, 1, 1920, Lut0 max size of noise pixels\n"
    "max_lut_1, integer, 1, 2000, 1, 1920, Lut1 max size of noise pixels\n"
    "max_lut_2, integer, 1, 2000, 1, 1920, Lut2 max size of noise pixels\n"
    "max_lut_3, integer, 1, 2000, 1, 1920, Lut3 max size of noise pixels\n"
    "max_lut_4, integer, 1, 2000, 1, 1920, Lut4 max size of noise pixels\n"
    "max_lut_5, integer, 1, 2000, 1, 200, Lut5 max size of noise pixels\n"
    "max_lut_6, integer, 1, 2000, 1, 200, Lut6 max size of noise pixels\n"
    "max_lut_7, integer, 1, 2000, 1, 1920, Lut7 max size of noise pixels\n"
    "max_lut_8, integer, 1, 2000, 1, 800, Lut8 max size of noise pixels\n"
    "max_lut_9, integer, 1, 2000, 1, 200, Lut9 max size of noise pixels\n"
    "max_lut_10, integer, 1, 2000, 1, 200, Lut10 max size of noise pixels\n"
    "max_lut_11, integer, 1, 2000, 1, 800, Lut11 max size of noise pixels\n"
    "max_lut_12, integer, 1, 2000, 1, 800, Lut12 max size of noise pixels\n"
    "max_lut_13, integer, 1, 2000, 1, 800, Lut13 max size of noise pixels\n"
    "max_lut_14, integer, 1, 2000, 1, 800, Lut14 max size of noise pixels\n"
    "max_lut_15, integer, 1, 2000, 1, 800, Lut15 max size of noise pixels\n"
    "min_diff, integer, 1, 10000, 1, 256, difference threshold between neighbor pixels\n"
    "width, integer, 1, 1280, 1, 1280, depth map width of the above 2 parameters corresponded\n"
    "height, integer, 1, 1024, 1, 800, depth map height of the above 2 parameters corresponded",
    kSpeckleCells + 3,
    "LutNoiseRemovalFilter",
    "lut noise removal filter error",
    /*resetClearsChanged=*/true,
};
// The minimum step starts at 192, below the 256 the schema shows, as the filter always has.
constexpr LutNoiseRemovalParams kDefaults{
    {1280, 800, 192, kAnchorFractionBitSize},
    {1920, 1920, 1920, 1920, 1920, 200, 200, 1920, 800, 200, 200, 800, 800, 800, 800, 800}};

// The cell limits accept more than the schema's 2000, as configurations written for the filter expect.
constexpr int kCellLimit = 10000;
// Passed beside the cell table; the kernel reads no single limit in cell mode.
constexpr int kUnusedMaxSize = 80;

}  // namespace

LutNoiseRemovalFilter::LutNoiseRemovalFilter() : SpeckleFilter(kTraits, kDefaults) {}

LutNoiseRemovalFilter::~LutNoiseRemovalFilter() = default;

const char* LutNoiseRemovalFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    // Cells are parsed in order, and the first refusal names the shared "max_lut" rather than the
    // cell. Earlier cells already written into `wanted` are discarded, because the caller keeps
    // nothing after a refusal.
    for (size_t i = 0; i < kSpeckleCells; ++i) {
        // The fallback -1 lies outside 1..10000, so any text parseInteger cannot read is refused
        // here.
        const int limit = parseInteger(argAt(argv, i), -1);
        // Example: 2500 passes, although the schema caps at 2000, while 0 and 10001 are refused.
        if (limit < 1 || limit > kCellLimit) {
            return "max_lut";
        }
        // A limit of at most 10000 always fits in uint16_t.
        wanted.max_lut[i] = static_cast<uint16_t>(limit);
    }
    // The anchor values start at argument index 16, right after the cells.
    return parseAnchor(argv, kSpeckleCells, wanted.anchor);
}

void LutNoiseRemovalFilter::scaleLimits(float s) {
    for (size_t i = 0; i < kSpeckleCells; ++i) {
        // Each working limit is scaled from anchor_params, never from the current values, so
        // repeated rescaling never compounds.
        current_filter_params.max_lut[i] = scaleLimit(s, anchor_params.max_lut[i]);
    }
}

SpeckleLimits LutNoiseRemovalFilter::workingLimits() const {
    // Passing the grid side of 4 tells the kernel how the 16 cells tile the frame.
    return {current_filter_params.max_lut, kUnusedMaxSize, static_cast<int>(kSpeckleGridSide), /*single=*/false};
}

void LutNoiseRemovalFilter::printLimits(const Params& params) const {
    for (size_t i = 0; i < kSpeckleCells; ++i) std::printf("max_lut_%zu: %d\n", i, params.max_lut[i]);
}

}  // namespace refine
