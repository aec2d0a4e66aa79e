// libcodecfilter's filter table, in the index order the host sees.
#include "codec/alder_frame_unpacker.h"
#include "codec/confidence_estimator.h"
#include "codec/fir_pixel_offset_fix.h"
#include "codec/frame_unpacker.h"
#include "codec/larch_decompress.h"
#include "common/filter_factory.h"

// The five entries below are ordered in the index order the host sees, so a new filter appended at
// the end leaves the existing indices unchanged, while one inserted earlier shifts every filter
// after it.
TQ_PLUGIN_BEGIN(tqplugin)

const std::vector<FilterRegistration>& registeredFilters() {
    // A function-local static is built on the first call and returned by reference afterwards.
    // Each entry pairs the name the host sees with the makeFilter instantiation for that codec
    // type.
    static const std::vector<FilterRegistration> table = {
        {"LarchDecompress", &makeFilter<codec::LarchDecompress>},
        {"FrameUnpacker", &makeFilter<codec::FrameUnpacker>},
        {"FirPixelOffsetFix", &makeFilter<codec::FirPixelOffsetFix>},
        {"ConfidenceEstimator", &makeFilter<codec::ConfidenceEstimator>},
        {"AlderFrameUnpacker", &makeFilter<codec::AlderFrameUnpacker>},
    };
    return table;
}

TQ_PLUGIN_END
