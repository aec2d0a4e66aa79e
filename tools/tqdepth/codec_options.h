// The command line of `tqdepth codec`: encode depth images (or raw 16-bit depth frames) with one of the
// RVL codecs, or decode streams or packets back into images, one file or many in one call. Parsed as strictly as the other commands: anything not
// understood is a UsageError naming it.
#pragma once

#include <string>
#include <vector>

namespace tqdepth {

enum class CodecAction { Encode, Decode };

// The codecs: plain RVL and TC-RVL streams (bare, no header), the four-band packets of either, and the
// device's RVL NEON packets.
enum class CodecKind { Rvl, TcRvl, MtRvl, MtTcRvl, Neon };

struct CodecOptions {
    bool helpRequested = false;
    CodecAction action = CodecAction::Encode;
    CodecKind codec = CodecKind::Rvl;
    bool codecGiven = false;
    int threshold = 9;
    bool thresholdGiven = false;
    // A bare stream carries no geometry: decode takes it from here. Encode takes raw frames of this size
    // when a raw --format is given.
    int width = 0;
    int height = 0;
    int rawFormat = -1;  // encode: the inputs are raw frames of this host format (16-bit depth only)
    std::vector<std::string> inputs;
    // A file for one input; a directory (made when missing) for several, or when it names one.
    std::string output;
};

// True when argv names the codec command.
bool isCodecCommand(int argc, const char* const* argv);

// argv[0] is the program name, argv[1] "codec".
CodecOptions parseCodecOptions(int argc, const char* const* argv);

const char* codecName(CodecKind kind);

// The part of the usage text about the codec command.
const char* codecUsageText();

}  // namespace tqdepth
