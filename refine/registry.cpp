// librefine's filter table, in the index order the host sees.
#include "common/filter_factory.h"
#include "refine/filters/temporal_filter.h"

TQ_PLUGIN_BEGIN(tqplugin)

const std::vector<FilterRegistration>& registeredFilters() {
    static const std::vector<FilterRegistration> table = {
        {"DisparityTransform", nullptr},
        {"HoleFillingFilter", nullptr},
        {"NoiseRemovalFilter", nullptr},
        {"SpatialAdvancedFilter", nullptr},
        {"TemporalFilter", &makeFilter<refine::TemporalFilter>},
        {"DepthResize", nullptr},
        {"EdgeNoiseRemovalFilter", nullptr},
        {"HardwareD2DCorrectionFilter", nullptr},
        {"OpenNIDisparityTransform", nullptr},
        {"SpatialFastFilter", nullptr},
        {"SpatialModerateFilter", nullptr},
        {"FalsePositiveFilter", nullptr},
        {"LutNoiseRemovalFilter", nullptr},
        {"MgcNoiseRemovalFilter", nullptr},
        {"DispOutliersFilter", nullptr},
    };
    return table;
}

TQ_PLUGIN_END
