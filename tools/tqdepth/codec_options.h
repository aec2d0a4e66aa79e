// The command line of `tqdepth codec`: encode a depth image with one of the RVL codecs, or decode a
// stream or packet back into an image. Parsed as strictly as the other commands: anything not
// understood is a UsageError naming it.
#pragma once

#include <string>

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
    // A bare stream carries no geometry: decode takes it from here.
    int width = 0;
    int height = 0;
    std::string input;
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
