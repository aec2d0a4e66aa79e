/*
 * Parses and checks the command-line options that describe a disparity stream.
 * parseDisparityOption takes one option at a time into a DisparityStream and enables the stream on
 * any match; checkDisparityStream then refuses settings that cannot give depth, and
 * checkDisparityCodes tests an image's codes against the bit size. Bad option text throws
 * UsageError naming the option and the value given.
 */
#include "disparity_stream.h"

#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace tqdepth {

namespace {

// Codes are 16-bit pixels, so more bits cannot occur; the bound also keeps the shift in
// checkDisparityCodes inside uint32_t.
constexpr int kMaxBitSize = 16;
constexpr int kMaxPackMode = 255;

// What counts as a number is decided by parseNumber; anything it refuses becomes a UsageError.
double decimalValue(const std::string& option, const std::string& text) {
    double value = 0;
    if (!parseNumber(text, &value)) {
        throw UsageError(option + " expects a number, got '" + text + "'");
    }
    return value;
}

// A whole number from low to high, and nothing else: strtoll alone would also take leading white space.
int64_t wholeValue(const std::string& option, const std::string& text, int64_t low, int64_t high) {
    // errno is cleared so that ERANGE below can only come from this strtoll.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The character test refuses spaces, decimals and hex; a misplaced sign passes it but stops
    // strtoll early, so end falls short: "1-2" and a lone "+" are refused.
    if (text.empty() || text.find_first_not_of("0123456789+-") != std::string::npos ||
        end != text.c_str() + text.size() || errno == ERANGE || value < low || value > high) {
        throw UsageError(option + " expects a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", got '" + text + "'");
    }
    return value;
}

// A number as the user would have typed it.
std::string numberText(double value) {
    std::ostringstream text;
    // Default stream formatting: 0.5 prints "0.5", -3 prints "-3".
    text << value;
    return text.str();
}

}  // namespace

bool parseDisparityOption(int argc, const char* const* argv, int* i, DisparityStream& stream) {
    const std::string option = argv[*i];
    if (option == "--dual-camera" || option == "--mono") {
        // One test serves both flags; the last one given wins.
        stream.dualCamera = option == "--dual-camera";
    } else if (option == "--baseline") {
        stream.baseline = decimalValue(option, optionValue(argc, argv, i));
        // The Given flag records that the user supplied the value, which checkDisparityStream
        // requires and a default value cannot show.
        stream.baselineGiven = true;
    } else if (option == "--fx") {
        stream.fx = decimalValue(option, optionValue(argc, argv, i));
        stream.fxGiven = true;
    } else if (option == "--bit-size") {
        stream.bitSize = static_cast<int>(wholeValue(option, optionValue(argc, argv, i), 1, kMaxBitSize));
    } else if (option == "--pack-mode") {
        stream.packMode = static_cast<int>(wholeValue(option, optionValue(argc, argv, i), 0, kMaxPackMode));
    } else if (option == "--unit") {
        stream.unit = decimalValue(option, optionValue(argc, argv, i));
    } else if (option == "--disp-offset") {
        stream.dispOffset = decimalValue(option, optionValue(argc, argv, i));
    } else if (option == "--min-disparity") {
        stream.minDisparity = decimalValue(option, optionValue(argc, argv, i));
    } else if (option == "--invalid-disp") {
        // Bounded to the int32_t range, so the cast to int keeps the value.
        stream.invalidDisp =
            static_cast<int>(wholeValue(option, optionValue(argc, argv, i), std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
    } else if (option == "--zpd") {
        stream.zpd = decimalValue(option, optionValue(argc, argv, i));
    } else if (option == "--metadata-offset") {
        // The full int64_t range: only text that is not a whole number, or that overflows, is
        // refused.
        stream.metadataOffset = wholeValue(option, optionValue(argc, argv, i), std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max());
    } else {
        // Unmatched options read no value and leave the stream as it was.
        return false;
    }
    // Any recognised option, --mono included, switches the stream on.
    stream.enabled = true;
    return true;
}

void checkDisparityStream(const DisparityStream& stream) {
    // A stream never enabled is not checked, so its defaults raise nothing.
    if (!stream.enabled) {
        return;
    }
    if (!stream.baselineGiven || !stream.fxGiven) {
        throw UsageError("disparity frames need the stream's --baseline and --fx");
    }
    // Each of these would turn every code into depth 0: a run that looks fine and says nothing.
    if (stream.baseline <= 0) {
        throw UsageError("--baseline must be above 0 mm to give depth, got " + numberText(stream.baseline));
    }
    if (stream.fx <= 0) {
        throw UsageError("--fx must be above 0 pixels to give depth, got " + numberText(stream.fx));
    }
    if (stream.unit <= 0) {
        throw UsageError("--unit must be above 0 to give depth, got " + numberText(stream.unit));
    }
    // Only a mono camera needs the zero-plane distance.
    if (!stream.dualCamera && stream.zpd <= 0) {
        throw UsageError("--mono needs the camera's zero-plane distance, --zpd above 0, to give depth");
    }
}

void checkDisparityCodes(const DisparityStream& stream, const DepthImage& codes, const std::string& name) {
    // bitSize 10 gives 1023; bitSize 16 gives 65535, which every uint16_t code fits, so 16 never
    // fails.
    const uint32_t largest = (uint32_t{1} << stream.bitSize) - 1;
    // Only the largest code is tested and reported; an empty image passes.
    const uint16_t found = codes.pixels.empty() ? 0 : *std::max_element(codes.pixels.begin(), codes.pixels.end());
    if (found > largest) {
        throw std::runtime_error(name + ": disparity code " + std::to_string(found) + " does not fit --bit-size " +
                                 std::to_string(stream.bitSize) + " (codes up to " + std::to_string(largest) +
                                 "); give the bits the codes have");
    }
}

const char* disparityUsageText() {
    // The defaults shown here are text only and are not read from DisparityStream.
    return "disparity frames (any of these makes every input a raw disparity frame of a\n"
           "disparity-based stream; --baseline and --fx are then required):\n"
           "  --baseline MM          stereo baseline in millimetres\n"
           "  --fx PX                focal length in pixels\n"
           "  --bit-size N           significant bits of a disparity code, 1 to 16 (default 16)\n"
           "  --pack-mode N          how a code holds its disparity (default 2: code / 2^(bits-8))\n"
           "  --unit U               depth unit of the stream (default 1)\n"
           "  --disp-offset D        disparity offset added to every code (default 0)\n"
           "  --min-disparity D      minimum disparity of pack mode 1 (default 0)\n"
           "  --invalid-disp D       disparity that marks an invalid pixel (default 0)\n"
           "  --zpd Z                zero-plane distance of a mono camera (required with --mono)\n"
           "  --dual-camera, --mono  stereo (default) or mono camera\n"
           "  --metadata-offset N    disparity search offset stamped on every frame\n";
}

}  // namespace tqdepth
