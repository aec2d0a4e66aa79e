// The disparity-outlier engine on a record shaped by the input: small image sizes, every threshold, ROI
// and interval lists of fuzzed length (their informative counts fuzzed apart from the lists), run twice
// on a small image of fuzzed pixels (the second run clears what the first left), sometimes of another
// size than the engine's, then released.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "refine/engines/disp_outliers_engine.h"
#include "refine/engines/disp_outliers_params.h"

namespace {

constexpr uint32_t kMaxSide = 40;
constexpr unsigned kMaxListLength = 6;

// A fraction that now and then falls outside 0 .. 1, as a hand-written file may have it.
float ratio(tqfuzz::FuzzInput& in) { return static_cast<float>(in.byte()) / 200.0f - 0.1f; }

float positive(tqfuzz::FuzzInput& in) { return static_cast<float>(in.u16()) / 256.0f; }

std::vector<ROICoord> rois(tqfuzz::FuzzInput& in) {
    std::vector<ROICoord> list(in.choice(kMaxListLength + 1));
    for (ROICoord& roi : list) {
        roi = {ratio(in), ratio(in), ratio(in), ratio(in)};
    }
    return list;
}

void isolation(tqfuzz::FuzzInput& in, DispOutliersFilterParams::IsolateNoiseParams& p) {
    p.isolate_diff_num = in.byte();
    p.isolate_diff_intervals.resize(in.choice(kMaxListLength + 1));
    for (DiffInterval& interval : p.isolate_diff_intervals) {
        interval = {in.u16(), in.u16()};
    }
    p.isolate_neighbor_dist = in.u16();
    p.isolate_direction_num = in.byte();
    p.isolate_neighbor_dist_second = in.u16();
    p.isolate_diff_max = in.u16();
}

DispOutliersFilterParams recordFrom(tqfuzz::FuzzInput& in) {
    DispOutliersFilterParams p{};
    p.spec_params.img_width = static_cast<uint16_t>(in.side(kMaxSide));
    p.spec_params.img_height = static_cast<uint16_t>(in.side(kMaxSide));
    p.spec_params.new_val = in.u16();
    p.spec_params.max_speckle_size = in.u16();
    p.spec_params.max_diff = in.u16();
    p.dub_far_params.max_pixel_count = in.u16();
    p.dub_far_params.min_disp_mean = positive(in);
    p.dub_far_params.max_y_ratio = ratio(in);
    p.dub_far_params.max_w_ratio = ratio(in);
    p.dub_far_params.max_h_ratio = ratio(in);
    p.dub_far_params.max_disp_contrast = positive(in);
    p.dub_far_params.roi_count = in.byte();
    p.dub_far_params.roi_coords = rois(in);
    isolation(in, p.iso_far_params);
    p.dub_near_params.max_pixel_count = in.u16();
    p.dub_near_params.max_disp_contrast = positive(in);
    p.dub_near_params.noise_interval = {in.u16(), in.u16()};
    p.dub_near_params.roi_count = in.byte();
    p.dub_near_params.roi_coords = rois(in);
    p.dub_near_params.max_pixel_count_big_noise = in.u16();
    p.dub_near_params.roi_count_big_noise = in.byte();
    p.dub_near_params.roi_coords_big_noise = rois(in);
    isolation(in, p.iso_near_params);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    const DispOutliersFilterParams params = recordFrom(in);
    const bool otherSize = in.byte() == 0x3C;
    const int width = params.spec_params.img_width + (otherSize ? 1 : 0);
    const int height = params.spec_params.img_height;
    // Pixels two bytes each from the rest of the input, repeated to fill the image.
    const std::vector<uint8_t> bytes = in.rest();
    std::vector<uint16_t> image(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.size() && bytes.size() >= 2; ++i) {
        const size_t at = (2 * i) % (bytes.size() - 1);
        image[i] = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    DoFilterHandle* handle = do_filter_init(params);
    if (handle == nullptr) {
        return 0;
    }
    const std::vector<uint16_t> input = image;
    const int first = do_filter_impl(handle, image.data(), width, height, params);
    if (otherSize && (first != -2 || image != input)) {
        std::abort();  // an image of another size is refused and left untouched
    }
    image = input;
    do_filter_impl(handle, image.data(), width, height, params);
    do_filter_deinit(handle);
    std::free(handle);
    return 0;
}
