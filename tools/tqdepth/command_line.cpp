/*
 * Shared parsing helpers for tqdepth's commands: each checks one piece of argv and either fills
 * the caller's structure or throws a UsageError whose text names the option and the bad value. The
 * number readers parseNumber, parseCount and parseFrameSize return false rather than throwing, so
 * each caller words its own message. Options that take a value go through optionValue, which moves
 * the caller's index onto that value.
 */
#include "command_line.h"

#include "image_io.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tqdepth {

namespace {

constexpr int kMaxFrames = 100000;

}  // namespace

bool asksForHelp(int argc, const char* const* argv, int first) {
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        // Stops at '--', since what follows is file names.
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// Advances *i onto the value so the caller's loop increment then moves past it: with 'x --codec
// rvl y' and *i on --codec, 'rvl' is returned and the next pass sees 'y'.
std::string optionValue(int argc, const char* const* argv, int* i) {
    if (*i + 1 >= argc) {
        throw UsageError(std::string(argv[*i]) + " needs a value");
    }
    ++*i;
    return argv[*i];
}

bool parseFrameOption(int argc, const char* const* argv, int* i, FrameOptions& frames) {
    const std::string arg = argv[*i];
    if (arg == "-o" || arg == "--output") {
        // A second -o is refused rather than replacing the first directory.
        if (!frames.outputDir.empty()) {
            throw UsageError("-o given more than once");
        }
        frames.outputDir = optionValue(argc, argv, i);
        if (frames.outputDir.empty()) {
            throw UsageError("-o needs a directory");
        }
    } else if (arg == "--preview") {
        frames.preview = true;
    } else if (arg == "--diff") {
        frames.difference = true;
    } else if (arg == "--quiet" || arg == "-q") {
        frames.quiet = true;
    } else if (arg == "--frames") {
        const std::string text = optionValue(argc, argv, i);
        if (!parseCount(text, kMaxFrames, &frames.count)) {
            throw UsageError("--frames expects a whole number from 1 to " + std::to_string(kMaxFrames) + ", got '" +
                             text + "'");
        }
        frames.shapeGiven = true;
    } else if (arg == "--size") {
        const std::string text = optionValue(argc, argv, i);
        if (!parseFrameSize(text, &frames.width, &frames.height)) {
            throw UsageError("--size expects WIDTHxHEIGHT (for example 640x480) of at most " +
                             std::to_string(kMaxImageSide) + " a side and " + std::to_string(kMaxImagePixels) +
                             " pixels, got '" + text + "'");
        }
        frames.shapeGiven = true;
    } else {
        // Not a frame option: *i is untouched so the caller can try its own options on the same
        // word.
        return false;
    }
    return true;
}

void checkFrameOptions(const FrameOptions& frames, const std::string& command) {
    if (frames.outputDir.empty()) {
        throw UsageError(command + " needs an output directory: -o OUTDIR");
    }
    // Inputs and the synthetic shape exclude each other; the synthetic count and size only matter
    // when there are no inputs.
    if (!frames.inputs.empty() && frames.shapeGiven) {
        throw UsageError("--frames and --size shape the synthetic sequence and cannot be used with input files");
    }
    if (frames.difference && !frames.preview) {
        throw UsageError("--diff adds a panel to the previews; it needs --preview");
    }
}

Setting parseSetting(const std::string& text, const std::string& expected) {
    const size_t eq = text.find('=');
    // eq == 0 refuses an empty name such as '=5'; an empty value such as 'a=' fails parseNumber
    // below.
    if (eq == std::string::npos || eq == 0) {
        throw UsageError("--set expects " + expected + ", got '" + text + "'");
    }
    Setting setting;
    setting.name = text.substr(0, eq);
    setting.text = text.substr(eq + 1);
    if (!parseNumber(setting.text, &setting.value)) {
        throw UsageError("--set " + text + ": '" + setting.text + "' is not a number");
    }
    return setting;
}

bool parseNumber(const std::string& text, double* value) {
    // The character filter keeps strtod from taking leading spaces, hex, inf or nan; what passes
    // must still parse to its end, so '1e' (stops after '1') and '--1' (parses nothing) are both
    // refused.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // ERANGE refuses out-of-range input such as '1e999', and isfinite refuses any infinite result.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseCount(const std::string& text, int limit, int* value) {
    // At most nine digits, so the number is read without overflow before it is compared with limit.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int parsed = std::atoi(text.c_str());
    // Zero is refused as well as anything above limit; leading zeros are allowed, so '000000005'
    // reads as 5.
    if (parsed < 1 || parsed > limit) {
        return false;
    }
    *value = parsed;
    return true;
}

// Splits at the first 'x': '640x480' gives 640 and 480, while '640x480x2' leaves '480x2' for the
// height, which is not all digits. The area is checked in 64 bits.
bool parseFrameSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseCount(text.substr(0, x), kMaxImageSide, width) &&
           parseCount(text.substr(x + 1), kMaxImageSide, height) && int64_t(*width) * *height <= kMaxImagePixels;
}

}  // namespace tqdepth
