/*
 * Turns the arguments after `tqdepth codec` into a CodecOptions, or throws a UsageError naming
 * what it could not take. parseCodecOptions reads the action from argv[2], then walks the rest
 * once, filling fields and collecting every non-option word as an input. Only after that walk does
 * it check combinations, because whether one is valid depends on the action and on options that
 * may come in any order. The kCodecs table is the single list of codec names: parseCodec reads it
 * from text to kind and codecName from kind to text. Inputs are expanded last, once the action and
 * raw format are known.
 */
#include "codec_options.h"

#include "command_line.h"
#include "image_io.h"
#include "input_options.h"
#include "input_paths.h"

#include <cstring>

namespace tqdepth {

namespace {

// Pairs the command-line spelling of a codec with its CodecKind; the names in kCodecs are
// distinct, so each lookup has one answer.
struct CodecName {
    const char* name;
    CodecKind kind;
};
constexpr CodecName kCodecs[] = {{"rvl", CodecKind::Rvl},
                                 {"tcrvl", CodecKind::TcRvl},
                                 {"mtrvl", CodecKind::MtRvl},
                                 {"mttcrvl", CodecKind::MtTcRvl},
                                 {"neon", CodecKind::Neon}};
// Upper bound for --threshold; the lower bound 0 is handled apart from parseCount, which refuses
// zero.
constexpr int kMaxThreshold = 65535;

// Exact, case-sensitive match against kCodecs, so 'RVL' or 'rvl ' is refused.
CodecKind parseCodec(const std::string& text) {
    for (const CodecName& c : kCodecs) {
        if (text == c.name) {
            return c.kind;
        }
    }
    throw UsageError("--codec takes rvl, tcrvl, mtrvl, mttcrvl or neon, got '" + text + "'");
}

// Reads a --width or --height value; option only names the flag in the message. parseCount refuses
// 0, so writing 0 explicitly is an error even though 0 is the field's not-given value.
int parseSide(const std::string& option, const std::string& text) {
    int value = 0;
    if (!parseCount(text, kMaxImageSide, &value)) {
        throw UsageError(option + " takes a whole number from 1 to " + std::to_string(kMaxImageSide) + ", got '" +
                         text + "'");
    }
    return value;
}

}  // namespace

bool isCodecCommand(int argc, const char* const* argv) {
    return argc >= 2 && std::strcmp(argv[1], "codec") == 0;
}

// Reverse lookup for messages; a kind absent from kCodecs gives '?'.
const char* codecName(CodecKind kind) {
    for (const CodecName& c : kCodecs) {
        if (c.kind == kind) {
            return c.name;
        }
    }
    return "?";
}

CodecOptions parseCodecOptions(int argc, const char* const* argv) {
    CodecOptions options;
    // Help is looked for from argv[2] on, before the action is read, so `tqdepth codec --help`
    // works without encode or decode; a --help after '--' is taken as a file name.
    if (asksForHelp(argc, argv, 2)) {
        options.helpRequested = true;
        return options;
    }
    if (argc < 3) {
        throw UsageError("codec needs encode or decode");
    }
    const std::string action = argv[2];
    if (action == "encode") {
        options.action = CodecAction::Encode;
    } else if (action == "decode") {
        options.action = CodecAction::Decode;
    } else {
        throw UsageError("codec takes encode or decode, got '" + action + "'");
    }
    bool filesOnly = false;
    // Options start at argv[3]; a repeated option overwrites the earlier value, so the last one
    // wins.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // After '--' every word is an input, even one starting with '-'.
        if (!filesOnly && arg == "--") {
            filesOnly = true;
        } else if (!filesOnly && arg == "--codec") {
            options.codec = parseCodec(optionValue(argc, argv, &i));
            options.codecGiven = true;
        } else if (!filesOnly && arg == "--threshold") {
            const std::string text = optionValue(argc, argv, &i);
            int value = 0;
            // parseCount accepts only 1 and up, so the exact text '0' is matched first; '00' still
            // goes to parseCount and is refused.
            if (text == "0") {
                value = 0;
            } else if (!parseCount(text, kMaxThreshold, &value)) {
                throw UsageError("--threshold takes a whole number from 0 to 65535, got '" + text + "'");
            }
            options.threshold = value;
            options.thresholdGiven = true;
        } else if (!filesOnly && arg == "--width") {
            options.width = parseSide(arg, optionValue(argc, argv, &i));
        } else if (!filesOnly && arg == "--height") {
            options.height = parseSide(arg, optionValue(argc, argv, &i));
        } else if (!filesOnly && arg == "--format") {
            options.rawFormat = parseRawFormat(arg, optionValue(argc, argv, &i));
        } else if (!filesOnly && (arg == "-o" || arg == "--output")) {
            options.output = optionValue(argc, argv, &i);
        } else if (!filesOnly && arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option '" + arg + "'");
        } else {
            options.inputs.push_back(arg);
        }
    }
    // Checked after the loop so -o may stand before or after the inputs.
    if (options.inputs.empty()) {
        throw UsageError("codec " + action + " needs an input file");
    }
    if (options.output.empty()) {
        throw UsageError("codec " + action + " needs an output file (-o)");
    }
    // options.codec defaults to Rvl, so on encode a --threshold with no --codec is refused below.
    const bool thresholdCodec = options.codec == CodecKind::TcRvl || options.codec == CodecKind::MtTcRvl;
    if (options.action == CodecAction::Encode) {
        // rawFormat stays -1 unless --format was given, so any value of 0 or more marks raw-frame
        // input.
        const bool raw = options.rawFormat >= 0;
        if (!raw && (options.width != 0 || options.height != 0)) {
            throw UsageError("--width and --height are for raw frames (with --format z16) and for decoding bare "
                             "streams; an image has its own size");
        }
        if (raw && (options.width == 0 || options.height == 0)) {
            throw UsageError("raw frames need all of --format, --width and --height");
        }
        if (raw && !isDepthWordFormat(options.rawFormat)) {
            throw UsageError("the codecs take 16-bit depth (--format z16 or y16), not " +
                             rawFormatName(options.rawFormat) + "; unpack such frames with tqdepth run FrameUnpacker");
        }
        // Multiplied in 64 bits so two large sides cannot overflow int; with both sides 0 (image
        // input) the product is 0 and passes.
        if (static_cast<int64_t>(options.width) * options.height > kMaxImagePixels) {
            throw UsageError("--width x --height is larger than the images tqdepth reads");
        }
        if (options.thresholdGiven && !thresholdCodec) {
            throw UsageError(std::string("--threshold is for tcrvl and mttcrvl, not ") + codecName(options.codec));
        }
    } else {
        if (options.thresholdGiven) {
            throw UsageError("--threshold is for encoding; a stream decodes the same whatever it was");
        }
        if (options.rawFormat >= 0) {
            throw UsageError("--format is for encoding raw frames; decode writes depth images");
        }
        // Decode refuses --codec mtrvl, mttcrvl and neon, whose packets name their codec
        // themselves.
        if (options.codecGiven && options.codec != CodecKind::Rvl && options.codec != CodecKind::TcRvl) {
            throw UsageError("packets name their codec; --codec on decode is for bare rvl or tcrvl streams");
        }
        // Width and height come together or not at all; both 0 means the inputs are read as
        // packets.
        if ((options.width == 0) != (options.height == 0)) {
            throw UsageError("a bare stream needs both --width and --height");
        }
        if (static_cast<int64_t>(options.width) * options.height > kMaxImagePixels) {
            throw UsageError("--width x --height is larger than the images tqdepth reads");
        }
        // By the check above, width 0 here means height 0 too, so this catches --codec rvl or
        // tcrvl given with no geometry.
        if (options.codecGiven && options.width == 0) {
            throw UsageError("a bare stream needs --width and --height");
        }
    }
    // Only encoding from images expects image files; raw encode and decode take files of any kind.
    options.inputs = expandInputPaths(
        options.inputs, options.action == CodecAction::Encode && options.rawFormat < 0 ? InputKind::Images
                                                                                       : InputKind::AnyFile);
    return options;
}

const char* codecUsageText() {
    return "\n"
           "RVL depth codecs:\n"
           "  tqdepth codec encode --codec rvl|tcrvl|mtrvl|mttcrvl|neon [--threshold N]\n"
           "                       [--format z16 --width W --height H] INPUT... -o OUTPUT\n"
           "      Encodes 16-bit depth images (PNG or PGM), or raw 16-bit depth frames (--format z16 or y16\n"
           "      with their size). rvl and tcrvl write bare streams (no header, as other RVL\n"
           "      implementations read them); mtrvl and mttcrvl write four-band packets, neon the device's\n"
           "      RVL NEON packets. --threshold (tcrvl, mttcrvl; default 9) lets a pixel join a run of\n"
           "      values within N of it; it does not bound the error of the decoded frame, which is\n"
           "      reported, with a warning when invalid pixels changed or the frame came out flat.\n"
           "  tqdepth codec decode [--codec rvl|tcrvl --width W --height H] INPUT... -o OUTPUT\n"
           "      Decodes packets (their header gives codec and size) or, with --width and --height, bare\n"
           "      streams (rvl unless --codec tcrvl) into depth images; .pgm outputs are PGM, others PNG.\n"
           "  INPUT may be files, directories or quoted globs. With several inputs, or when OUTPUT is a\n"
           "  directory, each result goes into OUTPUT named after its input (.rvl, .tcrvl, .pkt or .png).\n"
           "  Each file's line gives the sizes, the ratio and the time the codec took; several end in a total.\n";
}

}  // namespace tqdepth
