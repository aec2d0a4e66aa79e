/*
 * Turns the run options into a list of FramePlan entries before any frame is processed. It also
 * supplies the helpers the per-frame loop uses: loading each planned frame, naming it in messages,
 * and formatting sizes and progress. Planning probes or opens every input and refuses clashing
 * output names up front. refuseOverwritingInputs then compares device and inode numbers, so an
 * output that is the same file as an input, however its path is spelled, is refused before
 * anything is written.
 */
#include "frame_plan.h"

#include "image_file.h"
#include "synthetic.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace tqdepth {

namespace fs = std::filesystem;

namespace {

std::string previewNameFor(const std::string& name) {
    // Keeps the stem and always ends in .png, so depth.tif previews as depth.png and a.b.png stays
    // a.b.png.
    return fs::path(name).stem().string() + ".png";
}

using FileId = std::pair<dev_t, ino_t>;

// Device and inode identify a file independently of its path, so a relative path, an absolute path
// and a hard link to one file all compare equal; a path that cannot be stat'ed yields false.
bool fileId(const std::string& path, FileId* id) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    *id = {status.st_dev, status.st_ino};
    return true;
}

}  // namespace

fs::path previewDirectory(const FrameOptions& frames) {
    return fs::path(frames.outputDir) / "preview";
}

std::vector<FramePlan> planFrames(const FrameOptions& frames, SampleKind kind) {
    std::vector<FramePlan> plans;
    if (frames.inputs.empty()) {
        // A count of zero or less yields no plans.
        for (int i = 0; i < frames.count; ++i) {
            FramePlan plan;
            plan.name = syntheticFrameName(i);
            plan.previewName = previewNameFor(plan.name);
            plans.push_back(plan);
        }
        return plans;
    }
    std::map<std::string, std::string> byName;
    std::map<std::string, std::string> byPreviewName;
    for (const std::string& input : frames.inputs) {
        FramePlan plan;
        plan.source = input;
        plan.name = fs::path(input).filename().string();
        plan.previewName = previewNameFor(plan.name);
        // Probing here lets a bad file throw before the list is returned; only its format is kept.
        plan.format = probeDepthImage(input, kind).format;
        // Two inputs of one name would silently overwrite each other's output.
        if (!byName.emplace(plan.name, input).second) {
            throw std::runtime_error("inputs " + byName[plan.name] + " and " + input + " would both be written as " +
                                     plan.name);
        }
        // Previews are checked separately because distinct names can share a stem: x.png and x.tif
        // both preview as x.png.
        if (frames.preview && !byPreviewName.emplace(plan.previewName, input).second) {
            throw std::runtime_error("inputs " + byPreviewName[plan.previewName] + " and " + input +
                                     " would both be previewed as preview/" + plan.previewName);
        }
        plans.push_back(plan);
    }
    return plans;
}

std::vector<FramePlan> planRawFrames(const FrameOptions& frames) {
    std::vector<FramePlan> plans;
    std::map<std::string, std::string> byName;
    for (const std::string& input : frames.inputs) {
        openForReading(input);  // a missing or unreadable file is refused now, not halfway through the run
        FramePlan plan;
        plan.source = input;
        // The output name is the file name given a .png extension, so a.raw and a.bin both become
        // a.png and are refused as a clash; the preview uses that same name.
        plan.name = previewNameFor(fs::path(input).filename().string());
        plan.previewName = plan.name;
        plan.format = ImageFormat::Png;
        if (!byName.emplace(plan.name, input).second) {
            throw std::runtime_error("inputs " + byName[plan.name] + " and " + input + " would both be written as " +
                                     plan.name);
        }
        plans.push_back(plan);
    }
    return plans;
}

void refuseOverwritingInputs(const std::vector<FramePlan>& plans, const FrameOptions& frames) {
    std::set<FileId> inputs;
    for (const FramePlan& plan : plans) {
        FileId id;
        // Synthetic plans have no source, and an input that cannot be stat'ed is left out of the
        // comparison.
        if (!plan.source.empty() && fileId(plan.source, &id)) {
            inputs.insert(id);
        }
    }
    // With no comparable inputs nothing can be overwritten, so the target checks are skipped.
    if (inputs.empty()) {
        return;
    }
    for (const FramePlan& plan : plans) {
        std::vector<fs::path> targets{fs::path(frames.outputDir) / plan.name};
        if (frames.preview) {
            targets.push_back(previewDirectory(frames) / plan.previewName);
        }
        for (const fs::path& target : targets) {
            FileId id;
            // A target that does not exist yet fails fileId and so cannot clash.
            if (fileId(target.string(), &id) && inputs.count(id) != 0) {
                throw std::runtime_error("writing " + target.string() + " would overwrite an input; choose another -o");
            }
        }
    }
}

void announceSyntheticFrames(const FrameOptions& frames, std::ostream& out) {
    if (frames.inputs.empty() && !frames.quiet) {
        out << "no inputs: generating " << frames.count << " synthetic frames of "
            << sizeText(frames.width, frames.height) << "\n";
    }
}

DepthImage loadFrame(const FramePlan& plan, const FrameOptions& frames, int index, SampleKind kind) {
    // index chooses the synthetic frame and is ignored when the plan has a source file.
    return plan.source.empty() ? syntheticFrame(frames.width, frames.height, index)
                               : readDepthImage(plan.source, nullptr, kind);
}

std::string inputName(const FramePlan& plan) {
    return plan.source.empty() ? plan.name : fs::path(plan.source).filename().string();
}

std::string progressText(size_t index, size_t count) {
    // index is zero-based, so index 0 of 5 shows as [1/5].
    return "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "]";
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string sizesText(const DepthImage& input, const DepthImage& output) {
    std::string text = sizeText(input.width, input.height);
    // A change in either side adds the arrow, e.g. 640x480 -> 320x480 when only the width changed.
    if (output.width != input.width || output.height != input.height) {
        text += " -> " + sizeText(output.width, output.height);
    }
    return text;
}

}  // namespace tqdepth
