#include <algorithm>
#include <cmath>

#include "refine/engines/fp_engine_internal.h"

namespace refine {
namespace fp {

void buildThresholdTable(uint16_t* table, const uint16_t* joinTable, int joinLength, uint16_t gap) {
    const int step = gap == 0 ? 1 : gap;
    // Whole bands at a time: one division per band instead of one per pixel of every frame.
    int depth = 0;
    for (int band = 0; band < joinLength && depth < kDepthValues; ++band) {
        const int end = band == joinLength - 1 ? kDepthValues : std::min(kDepthValues, (band + 1) * step);
        std::fill(table + depth, table + end, joinTable[band]);
        depth = end;
    }
}

int clampToInt(double value, int lo, int hi) {
    if (std::isnan(value) || value <= lo) return lo;
    if (value >= hi) return hi;
    return static_cast<int>(value);
}

}  // namespace fp
}  // namespace refine
