// The parameter record of the disparity-outlier engine. Callers build it in C++ and hand it to the
// engine's exports, so its layout (groups and fields in this order, lists as std::vector) is part of
// librefine's interface. Ratios and ROI corners are fractions of the image width (x) and height (y).
#pragma once

#include <cstdint>
#include <vector>

// A window of the image: begin corner (x_b, y_b), end corner (x_e, y_e); the full image is (0, 0, 1, 1).
struct ROICoord {
    float x_b;
    float y_b;
    float x_e;
    float y_e;

    bool operator==(const ROICoord& o) const { return x_b == o.x_b && y_b == o.y_b && x_e == o.x_e && y_e == o.y_e; }
};

// Disparity steps strictly between low_diff and high_diff.
struct DiffInterval {
    uint16_t low_diff;
    uint16_t high_diff;

    bool operator==(const DiffInterval& o) const { return low_diff == o.low_diff && high_diff == o.high_diff; }
};

struct DispOutliersFilterParams {
    struct SpeckleFilterParams {
        uint16_t img_width;  // image size the engine is built for
        uint16_t img_height;
        uint16_t new_val;           // value of invalid pixels; written into speckles
        uint16_t max_speckle_size;  // a domain of at most this many pixels is a speckle
        uint16_t max_diff;          // largest difference between 4-neighbours of one domain

        bool operator==(const SpeckleFilterParams& o) const {
            return img_width == o.img_width && img_height == o.img_height && new_val == o.new_val &&
                   max_speckle_size == o.max_speckle_size && max_diff == o.max_diff;
        }
    };

    // What makes a domain a far-noise candidate (it stands out above its surroundings).
    struct DubiousFarNoiseParams {
        uint16_t max_pixel_count;
        float min_disp_mean;
        float max_y_ratio;  // its lowest row is at most H x this
        float max_w_ratio;  // its box is at most W x this wide
        float max_h_ratio;  // and H x this high
        float max_disp_contrast;
        uint16_t roi_count;                // informative: roi_coords decides
        std::vector<ROICoord> roi_coords;  // the centre must lie strictly inside one; empty: no far noise

        bool operator==(const DubiousFarNoiseParams& o) const {
            return max_pixel_count == o.max_pixel_count && min_disp_mean == o.min_disp_mean &&
                   max_y_ratio == o.max_y_ratio && max_w_ratio == o.max_w_ratio && max_h_ratio == o.max_h_ratio &&
                   max_disp_contrast == o.max_disp_contrast && roi_count == o.roi_count && roi_coords == o.roi_coords;
        }
    };

    // When a candidate counts as isolated; the far and near groups have the same fields.
    struct IsolateNoiseParams {
        uint16_t isolate_diff_num;                         // informative: the list decides
        std::vector<DiffInterval> isolate_diff_intervals;  // steps that isolate; empty: no isolation
        uint16_t isolate_neighbor_dist;                    // how far from the last domain pixel of a ray a step counts
        uint16_t isolate_direction_num;                    // isolating rays needed
        uint16_t isolate_neighbor_dist_second;             // closeness to an isolated neighbour in the second pass
        uint16_t isolate_diff_max;  // largest difference to an isolated neighbour in the second pass

        bool operator==(const IsolateNoiseParams& o) const {
            return isolate_diff_num == o.isolate_diff_num && isolate_diff_intervals == o.isolate_diff_intervals &&
                   isolate_neighbor_dist == o.isolate_neighbor_dist &&
                   isolate_direction_num == o.isolate_direction_num &&
                   isolate_neighbor_dist_second == o.isolate_neighbor_dist_second &&
                   isolate_diff_max == o.isolate_diff_max;
        }
    };
    using IsolateFarNoiseParams = IsolateNoiseParams;
    using IsolateNearNoiseParams = IsolateNoiseParams;

    // A mean range, both ends included.
    struct NoiseInterval {
        uint16_t low;
        uint16_t high;

        bool operator==(const NoiseInterval& o) const { return low == o.low && high == o.high; }
    };

    // What makes a domain a near-noise candidate (it lies below its surroundings).
    struct DubiousNearNoiseParams {
        uint16_t max_pixel_count;
        float max_disp_contrast;
        NoiseInterval noise_interval;        // the mean must lie in low .. high
        uint16_t roi_count;                  // informative
        std::vector<ROICoord> roi_coords;    // as for far noise; empty: no near noise
        uint16_t max_pixel_count_big_noise;  // the limit for centres inside a big-noise ROI
        uint16_t roi_count_big_noise;        // informative
        std::vector<ROICoord> roi_coords_big_noise;

        bool operator==(const DubiousNearNoiseParams& o) const {
            return max_pixel_count == o.max_pixel_count && max_disp_contrast == o.max_disp_contrast &&
                   noise_interval == o.noise_interval && roi_count == o.roi_count && roi_coords == o.roi_coords &&
                   max_pixel_count_big_noise == o.max_pixel_count_big_noise &&
                   roi_count_big_noise == o.roi_count_big_noise && roi_coords_big_noise == o.roi_coords_big_noise;
        }
    };

    SpeckleFilterParams spec_params;
    DubiousFarNoiseParams dub_far_params;
    IsolateFarNoiseParams iso_far_params;
    DubiousNearNoiseParams dub_near_params;
    IsolateNearNoiseParams iso_near_params;

    bool operator==(const DispOutliersFilterParams& o) const {
        return spec_params == o.spec_params && dub_far_params == o.dub_far_params &&
               iso_far_params == o.iso_far_params && dub_near_params == o.dub_near_params &&
               iso_near_params == o.iso_near_params;
    }
    bool operator!=(const DispOutliersFilterParams& o) const { return !(*this == o); }
};
