// TemporalFilter: blends each depth pixel with the filter's previous output where both are valid and
// close, so static surfaces lose their frame-to-frame noise while moving edges pass unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "common/priv_filter.h"

namespace refine {

class TemporalFilter : public tqplugin::IPrivFilter {
public:
    TemporalFilter();

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

private:
    // Makes the history fit width x height; a new resolution restarts it from zeros, so a resized stream
    // is never blended with stale pixels.
    void prepareHistory(uint64_t frameWidth, uint64_t frameHeight);

    uint64_t width;
    uint64_t height;
    uint64_t historySize;
    std::unique_ptr<uint16_t[]> history;
    float diff_scale;
    float weight;
};

}  // namespace refine
