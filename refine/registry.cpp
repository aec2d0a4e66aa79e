// librefine's filter table, in the index order the host sees.
#include "common/filter_factory.h"
#include "refine/filters/depth_resize.h"
#include "refine/filters/disp_outliers_filter.h"
#include "refine/filters/disparity_transform.h"
#include "refine/filters/false_positive_filter.h"
#include "refine/filters/edge_noise_removal_filter.h"
#include "refine/filters/hardware_d2d_correction_filter.h"
#include "refine/filters/hole_filling_filter.h"
#include "refine/filters/lut_noise_removal_filter.h"
#include "refine/filters/mgc_noise_removal_filter.h"
#include "refine/filters/noise_removal_filter.h"
#include "refine/filters/openni_disparity_transform.h"
#include "refine/filters/spatial_advanced_filter.h"
#include "refine/filters/spatial_fast_filter.h"
#include "refine/filters/spatial_moderate_filter.h"
#include "refine/filters/temporal_filter.h"

// Everything between TQ_PLUGIN_BEGIN and TQ_PLUGIN_END belongs to the tqplugin plug-in.
TQ_PLUGIN_BEGIN(tqplugin)

const std::vector<FilterRegistration>& registeredFilters() {
    // A function-local static is built once, on the first call; C++ makes that initialisation
    // thread-safe. Each entry pairs the name the host uses with a makeFilter instantiation for the
    // matching class. Position is the index the host sees, so inserting or reordering entries
    // shifts the index of every later filter.
    static const std::vector<FilterRegistration> table = {
        {"DisparityTransform", &makeFilter<refine::DisparityTransform>},
        {"HoleFillingFilter", &makeFilter<refine::HoleFillingFilter>},
        {"NoiseRemovalFilter", &makeFilter<refine::NoiseRemovalFilter>},
        {"SpatialAdvancedFilter", &makeFilter<refine::SpatialAdvancedFilter>},
        {"TemporalFilter", &makeFilter<refine::TemporalFilter>},
        {"DepthResize", &makeFilter<refine::DepthResize>},
        {"EdgeNoiseRemovalFilter", &makeFilter<refine::EdgeNoiseRemovalFilter>},
        {"HardwareD2DCorrectionFilter", &makeFilter<refine::HardwareD2DCorrectionFilter>},
        {"OpenNIDisparityTransform", &makeFilter<refine::OpenNIDisparityTransform>},
        {"SpatialFastFilter", &makeFilter<refine::SpatialFastFilter>},
        {"SpatialModerateFilter", &makeFilter<refine::SpatialModerateFilter>},
        {"FalsePositiveFilter", &makeFilter<refine::FalsePositiveFilter>},
        {"LutNoiseRemovalFilter", &makeFilter<refine::LutNoiseRemovalFilter>},
        {"MgcNoiseRemovalFilter", &makeFilter<refine::MgcNoiseRemovalFilter>},
        {"DispOutliersFilter", &makeFilter<refine::DispOutliersFilter>},
    };
    // Returns a reference to the one static table, which lives until the program exits, so callers
    // may keep it.
    return table;
}

// Closes the region opened by TQ_PLUGIN_BEGIN.
TQ_PLUGIN_END
