// Where the results of a run or chain go: each output under its plan's name, and with --preview a
// preview sheet whose colour ranges are chosen from the first frame that is written and then kept for
// the whole sequence, so the frames can be compared with each other. The output directory is made at
// the first write, and a directory this run made is removed again when it stays empty, so a run that
// writes nothing leaves nothing behind.
#pragma once

#include "command_line.h"
#include "frame_plan.h"
#include "image_io.h"
#include "preview.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace tqdepth {

class ResultWriter {
public:
    // inputIsCodes: the inputs are disparity codes, whose panel takes a colour range of its own.
    ResultWriter(const FrameOptions& frames, bool inputIsCodes, std::ostream& out);
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // Writes output, and its preview beside input (without pixels when the input is not an image). valueScale is
    // millimetres per output value, as the output frame says.
    void write(const FramePlan& plan, const DepthImage& input, const DepthImage& output, double valueScale);

    // How many outputs were written.
    size_t written() const { return written_; }

    // Tells on out where the outputs (and previews) went; nothing when nothing was written.
    void announce() const;

private:
    void makeDirectories();

    const FrameOptions& frames_;
    const bool inputIsCodes_;
    std::ostream& out_;
    std::vector<std::filesystem::path> made_;
    bool directoriesReady_ = false;
    std::optional<DepthRange> outputRange_;
    std::optional<DepthRange> inputRange_;
    size_t written_ = 0;
};

}  // namespace tqdepth
