// FalsePositiveFilter: removes false-positive depth regions (edge bleeding, low-texture speckles,
// repetitive-pattern artefacts, points below the ground, a selected box) with the false-positive engine.
// The configuration arrives for a reference image size (the anchor record); each frame size gets the
// anchor scaled to it (the current record), and the engine is rebuilt whenever the size or the
// configuration changes.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/engines/fp_filter.h"

namespace refine {

class FalsePositiveFilter : public tqplugin::IPrivFilter {
public:
    FalsePositiveFilter();
    ~FalsePositiveFilter() override;
    FalsePositiveFilter(const FalsePositiveFilter&) = delete;
    FalsePositiveFilter& operator=(const FalsePositiveFilter&) = delete;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    // A 290-byte blob: byte 0 unread, bytes 1 .. 289 a FalsePositiveFilterParams record.
    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

    bool validate_filter_parameters(const FalsePositiveFilterParams& record, tq_error** error);
    // False only when an engine is ready for exactly this size.
    bool need_algo_reinitial(uint32_t width, uint32_t height);
    // The anchor record scaled to the frame size, with a new engine built for it.
    FalsePositiveFilterParams update_all_config_and_initial(uint32_t width, uint32_t height, tq_error** error);

private:
    // Builds an engine for the record, replacing any existing one; false when none could be made.
    bool rebuildEngine(const FalsePositiveFilterParams& record);
    // The one place an engine is released: its buffers, then the handle record.
    void releaseEngine();

    FpFilterHandle* engine = nullptr;
    bool configChanged = false;
    FalsePositiveFilterParams anchor;
    FalsePositiveFilterParams current;
    uint16_t lastWidth = 0;
    uint16_t lastHeight = 0;
    bool engineReady = false;
    std::recursive_mutex mutex;
};

}  // namespace refine
