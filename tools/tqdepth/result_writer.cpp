#include "result_writer.h"

#include "preview_sheet.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace tqdepth {

namespace fs = std::filesystem;

namespace {

// Nothing to measure: a span typical of indoor depth keeps later frames readable.
constexpr DepthRange kFallbackRange{300, 5000};

// The range of the first frame written, announced in millimetres as its colour bar labels it.
DepthRange chooseRange(const DepthImage& image, const std::string& name, double unit, bool quiet, std::ostream& out) {
    const std::optional<DepthRange> range = previewRange(image);
    const DepthRange chosen = range.value_or(kFallbackRange);
    if (!quiet) {
        out << "preview colour range: " << millimetresText(chosen.nearest * unit) << ".."
            << millimetresText(chosen.farthest * unit) << " mm ("
            << (range ? "1st to 99th percentile of " + name : name + " has no valid pixels") << ")\n";
    }
    return chosen;
}

}  // namespace

ResultWriter::ResultWriter(const FrameOptions& frames, bool inputIsCodes, std::ostream& out)
    : frames_(frames), inputIsCodes_(inputIsCodes), out_(out) {}

ResultWriter::~ResultWriter() {
    // Deepest first, so the preview directory goes before the output directory that holds it.
    for (auto dir = made_.rbegin(); dir != made_.rend(); ++dir) {
        std::error_code error;
        if (fs::is_directory(*dir, error) && fs::is_empty(*dir, error)) {
            fs::remove(*dir, error);
        }
    }
}

void ResultWriter::makeDirectories() {
    std::vector<fs::path> wanted{frames_.outputDir};
    if (frames_.preview) {
        wanted.push_back(previewDirectory(frames_));
    }
    for (const fs::path& dir : wanted) {
        std::error_code error;
        // Every missing level is remembered, so an empty result leaves none of them behind.
        std::vector<fs::path> missing;
        for (fs::path p = dir; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
            missing.insert(missing.begin(), p);
        }
        fs::create_directories(dir, error);
        if (error || !fs::is_directory(dir)) {
            if (!error && fs::exists(dir)) {
                throw std::runtime_error("cannot create output directory " + dir.string() +
                                         ": a file of that name is in the way");
            }
            throw std::runtime_error("cannot create output directory " + dir.string() +
                                     (error ? ": " + error.message() : ""));
        }
        made_.insert(made_.end(), missing.begin(), missing.end());
    }
    directoriesReady_ = true;
}

void ResultWriter::write(const FramePlan& plan, const DepthImage& input, const DepthImage& output, double valueScale) {
    if (!directoriesReady_) {
        makeDirectories();
    }
    writeDepthImage((fs::path(frames_.outputDir) / plan.name).string(), output, plan.format);
    ++written_;
    if (!frames_.preview) {
        return;
    }
    if (!outputRange_) {
        // Chosen from the output, which is what the colour bar labels: a disparity run's codes say
        // nothing about the depth it makes.
        outputRange_ = chooseRange(output, plan.name, valueScale, frames_.quiet, out_);
    }
    PreviewPanels panels;
    panels.output = &output;
    panels.outputRange = *outputRange_;
    panels.millimetresPerValue = valueScale;
    panels.difference = frames_.difference;
    if (!input.pixels.empty()) {
        panels.input = &input;
        if (inputIsCodes_) {
            if (!inputRange_) {
                inputRange_ = previewRange(input).value_or(DepthRange{1, 65535});
            }
            panels.inputRange = *inputRange_;
            panels.inputLabel = "input (disparity codes)";
        } else {
            panels.inputRange = *outputRange_;
        }
    }
    writeRgbPng((previewDirectory(frames_) / plan.previewName).string(), previewSheet(panels));
}

void ResultWriter::announce() const {
    if (frames_.quiet || written_ == 0) {
        return;
    }
    out_ << "outputs written to " << frames_.outputDir << "/\n";
    if (frames_.preview) {
        out_ << "previews (" << (frames_.difference ? "input | output | difference" : "input | output")
             << ", colour bar in mm) written to " << previewDirectory(frames_).string() << "/\n";
    }
}

}  // namespace tqdepth
