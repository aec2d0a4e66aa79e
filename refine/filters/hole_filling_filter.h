// HoleFillingFilter: replaces the holes of a depth frame with a value from their neighbourhood, taken
// from the pixel above, the nearest neighbour or the farthest one.
#pragma once

#include <cstdint>

#include "common/priv_filter.h"

namespace refine {

class HoleFillingFilter : public tqplugin::IPrivFilter {
public:
    HoleFillingFilter();

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

private:
    uint32_t hole_filling_mode;
};

}  // namespace refine
