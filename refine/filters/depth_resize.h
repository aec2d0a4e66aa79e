// DepthResize: scales a depth frame with nearest-neighbour sampling into a target of the configured size,
// whose borders are extended with zeros or cropped, and gives the output a stream profile of that size.
#pragma once

#include <cstdint>
#include <vector>

#include "common/priv_filter.h"
#include "refine/kernels/depth_resize.h"

namespace refine {

class DepthResize : public tqplugin::IPrivFilter {
public:
    using ProcessParam = ResizeParam;

    DepthResize();

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

    // Resizes src (width x height) into dst (dstWidth x dstHeight); 0 on success, -1 for an empty size,
    // -2 for a scale below 0.001, -3 when the target is not the size param gives.
    int depthProcess(const uint16_t* src, int width, int height, ProcessParam param, uint16_t* dst, int dstWidth,
                     int dstHeight);

private:
    uint64_t dst_width;
    uint64_t dst_height;
    ProcessParam process_param;
    // Source column of each target column; grows with the widest target seen, so frames of one stream
    // allocate nothing.
    std::vector<uint32_t> columns;
};

}  // namespace refine
