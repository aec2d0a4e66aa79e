// libcodecfilter's filter table, in the index order the host sees.
#include "common/filter_factory.h"

TQ_PLUGIN_BEGIN(tqplugin)

const std::vector<FilterRegistration>& registeredFilters() {
    static const std::vector<FilterRegistration> table = {
        {"LarchDecompress", nullptr},
        {"FrameUnpacker", nullptr},
        {"FirPixelOffsetFix", nullptr},
        {"ConfidenceEstimator", nullptr},
        {"AlderFrameUnpacker", nullptr},
    };
    return table;
}

TQ_PLUGIN_END
