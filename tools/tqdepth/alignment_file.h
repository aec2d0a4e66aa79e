// The depth-to-colour alignment a depth chain is given before its first frame, read from a small text
// file (`tqdepth chain --alignment FILE`): one "key = values" line per setting, '#' starting a comment.
//
//   intrinsic   = fx fy cx cy width height   the colour camera the depth is aligned to
//   scale       = s                          depth to colour scale (default 1)
//   borders     = left top right bottom      pixels added (or, negative, cropped) around the scaled image
//   first       = 0|1                        1 keeps the scale as given instead of folding it into the
//                                            borders and the intrinsic
//   second      = 0|1, mode = n              passed on as the device reports them
//   pre_process = factor x_offset y_offset   Cedar devices: intrinsic correction for a 640-wide image
#pragma once

#include <tequra/types.h>

#include <string>

namespace tqdepth {

struct AlignmentSettings {
    TQCameraIntrinsic intrinsic{};
    uint8_t mode = 0;
    float scale = 1.0f;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    bool first = false;
    bool second = false;
    bool preProcessGiven = false;
    tq_d2c_pre_process_param preProcess{};
};

// Parses the text of an alignment file; a std::runtime_error naming the line for anything not
// understood, out of range, or given twice.
AlignmentSettings parseAlignment(const std::string& text);

// Reads and parses the file at path; a std::runtime_error when it cannot be read or parsed.
AlignmentSettings readAlignmentFile(const std::string& path);

}  // namespace tqdepth
