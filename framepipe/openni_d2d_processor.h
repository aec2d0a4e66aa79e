// The library's "DisparityTransform": the host's OpenNI disparity transform behind a name the depth
// chains publish their disparity items under. Everything but the enable flag is the wrapped filter's.
#pragma once

#include "framepipe/wrapped_host_filter.h"

namespace framepipe {

class OpenNID2DProcessor : public WrappedHostFilter {
public:
    OpenNID2DProcessor();

    const char* get_name() override;
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    double get_config_value(const char* name, tq_error** error) override;
    void set_config_value(const char* name, double value, tq_error** error) override;
    // Runs whatever the enable flag says: only a chain skips a disabled filter.
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    uint32_t get_config_schema_list_count(const tq_filter_config_schema_list_t* list, tq_error** error) override;
    tq_filter_config_schema_item get_config_schema_list_item(const tq_filter_config_schema_list_t* list,
                                                             uint32_t index, tq_error** error) override;
};

}  // namespace framepipe
