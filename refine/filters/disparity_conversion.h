// What the two disparity transforms share: following the stream profile whose disparity parameters they
// convert with, taking those parameters and the depth configuration over, rebuilding the code-to-depth
// table only when either changes, and the direct conversion of a frame through that table.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "common/depth_flow.h"
#include "common/priv_filter.h"
#include "common/stream_profile_owner.h"
#include "refine/kernels/disparity_table.h"

namespace refine {

class DisparityConversion : public tqplugin::IPrivFilter {
public:
    ~DisparityConversion() override;

    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    // Drops the table; the next disparity frame rebuilds it. Parameters, configuration and profile stay.
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

protected:
    DisparityConversion(uint32_t maxDepth, uint32_t minDepth);

    // Takes max_depth, min_depth and the depth unit from the first three texts. Invalid values are
    // ignored without a report, and so is a change of min_depth alone.
    void updateDepthConfig(const char* maxText, const char* minText, const char* unitText);

    // Fills d2dTable (kDisparityTableEntries entries, allocated) from params; false after creating the
    // filter's error, with the table left all zero.
    virtual bool calculate_d2d_lookup_table(tq_error** error) = 0;
    // Turns the disparity frame into the output, with the mutex held and the table current.
    virtual tq_frame_t* convertFrame(const tq_frame_t* frame, const tqplugin::DepthInput& in, TQFormat format,
                                     tq_error** error) = 0;

    // The output keeps the input's size: every pixel goes through the table (Z16 with confidence converts
    // only the upper 12 bits).
    tq_frame_t* convertDirect(const tq_frame_t* frame, const tqplugin::DepthInput& in, bool z16Confidence,
                              const char* filterName, tq_error** error);
    // A frame whose bit size differs from params.bitSize rebuilds the table for the frame's codes.
    bool followFrameBitSize(const tq_frame_t* depth, tq_error** error);
    // Declares the output's significant bits and depth unit.
    bool setDepthFacts(tq_frame_t* output, tq_error** error);
    // The table rules' inputs from params and the configuration.
    DisparityTableInput tableInput() const;

    std::recursive_mutex mutex;
    TQDisparityParam params;
    uint32_t max_depth;
    uint32_t min_depth;
    bool configChanged;
    float depthUnit;
    float inverseUnit;
    float frameDisparityOffset;
    uint8_t outputBitSize;
    uint32_t d2dTableSize;
    std::unique_ptr<uint16_t[]> d2dTable;
    tq::StreamProfileOwner profile;
    uint8_t profileBitSize;

private:
    // Holds the frame's stream profile, replacing the held one when the frame's size, format or bit size
    // no longer match it.
    bool holdStreamProfile(const tq_frame_t* depth, TQFormat format, tq_error** error);
    // Takes p over when it or the configuration changed since the table was built.
    bool check_d2d_params_changed(const TQDisparityParam& p);
    // Rebuilds the table; a table error is reported like a host error.
    bool rebuildTable(tq_error** error);

    // The frame offset and outcome the current table was built with: a new offset must not be converted
    // with a table made for another one, and an unusable table must not pass as all-invalid depth.
    float tableFrameOffset;
    bool tableValid;
    // The table as Z16 with confidence needs it, one entry per pixel value (depth in the upper 12 bits,
    // confidence kept); prepared on the first such frame after each rebuild.
    std::unique_ptr<uint16_t[]> z16ConfidenceTable;
    bool z16ConfidenceTableCurrent;
};

}  // namespace refine
