/*
 * Parses the command lines of `tqdepth devices` and `tqdepth chain` into ChainOptions.
 * parseChainOptions sets the default sensor and answers a help request first. It then handles
 * devices, which takes no arguments, and passes chain on to parseChain. parseChain walks argv from
 * index 2, takes the device options itself, offers every other option to the frame and input
 * parsers, and treats anything not starting with '-' as an input. Once all arguments are read it
 * requires a device, then applies either the narrow rules of --schema or the common checks of the
 * frame and input options.
 */
#include "chain_options.h"

#include "device_catalog.h"

#include <tequra/types.h>

#include <cstdio>
#include <cstdlib>

namespace tqdepth {

namespace {

// Sensor types a device chain can serve; 0 is the host's "unknown sensor".
constexpr int kFirstSensor = TQ_SENSOR_IR;
constexpr int kLastSensor = TQ_SENSOR_IR_FLOOD;

// Accepts one to four hex digits after an optional 0x or 0X, so strtoul never exceeds 0xFFFF and
// the cast loses nothing; "066b" gives 0x066B.
bool parseHex16(std::string text, uint16_t* value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
    }
    // A bare "0x" is not stripped, because the size must exceed 2, and it then fails on the 'x';
    // "12345" fails on its length and "" on being empty.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    *value = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

void parseChain(int argc, const char* const* argv, ChainOptions& options) {
    bool deviceGiven = false;
    bool sensorGiven = false;
    bool onlyInputs = false;  // after "--" every argument is an input, even one starting with '-'
    // Starts at 2 because argv[0] is the program and argv[1] the command.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An empty argument, any argument not starting with '-', and everything after "--" all
        // count as inputs, kept in command-line order.
        if (onlyInputs || arg.empty() || arg[0] != '-') {
            options.frames.inputs.push_back(arg);
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "--device") {
            const std::string text = optionValue(argc, argv, &i);
            // Repeats are tracked with deviceGiven, because every DeviceId value, 0000:0000
            // included, is a device that could be given.
            if (deviceGiven) {
                throw UsageError("--device given more than once");
            }
            if (!parseDeviceId(text, &options.device)) {
                throw UsageError("--device expects VID:PID in hexadecimal (for example 2BC5:066B), got '" + text + "'");
            }
            deviceGiven = true;
        } else if (arg == "--sensor") {
            const std::string text = optionValue(argc, argv, &i);
            if (sensorGiven) {
                throw UsageError("--sensor given more than once");
            }
            // parseCount is given kLastSensor as its limit; the lower bound is checked here, so 0,
            // the unknown sensor, is refused.
            if (!parseCount(text, kLastSensor, &options.sensor) || options.sensor < kFirstSensor) {
                throw UsageError("--sensor expects a sensor type from " + std::to_string(kFirstSensor) + " to " +
                                 std::to_string(kLastSensor) + " (3 is depth), got '" + text + "'");
            }
            sensorGiven = true;
        } else if (arg == "--alignment") {
            // An empty alignmentFile means none was given yet, so the string itself serves as the
            // repeat check.
            if (!options.alignmentFile.empty()) {
                throw UsageError("--alignment given more than once");
            }
            options.alignmentFile = optionValue(argc, argv, &i);
        } else if (arg == "--device-class") {
            const std::string text = optionValue(argc, argv, &i);
            if (!options.runTimeClass.empty()) {
                throw UsageError("--device-class given more than once");
            }
            options.runTimeClass = runTimeClassNamed(text);
            // runTimeClassNamed gives an empty string for a name it does not know, which is how an
            // unknown class is caught.
            if (options.runTimeClass.empty()) {
                throw UsageError("--device-class takes a class filled at run time (" + runTimeClassNames() +
                                 "), got '" + text + "'");
            }
        } else if (arg == "--schema") {
            options.schemaOnly = true;
        } else if (arg == "--set") {
            // Each --set adds one Setting; settings of the same key are all kept in order, and
            // none is refused here.
            options.settings.push_back(parseSetting(
                optionValue(argc, argv, &i), "KEY=VALUE with a key of the chain's schema (e.g. FrameMirror#255=1)"));
        } else if (!parseFrameOption(argc, argv, &i, options.frames) &&
                   !parseInputOption(argc, argv, &i, options.input)) {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    // A device is required even with --schema, because the chain and its schema belong to a
    // device.
    if (!deviceGiven) {
        throw UsageError("chain needs a device: --device VID:PID (tqdepth devices lists them)");
    }
    if (options.schemaOnly) {
        // The schema text is fixed when the chain is built, so settings would not show in it; and
        // nothing is processed.
        const FrameOptions& frames = options.frames;
        const RawFrameOptions& raw = options.input.raw;
        // Only the raw format and size flags and the disparity switch count as input options here.
        const bool inputOptions =
            raw.formatGiven || raw.widthGiven || raw.heightGiven || options.input.disparity.enabled;
        if (!options.settings.empty() || !options.alignmentFile.empty() || !frames.inputs.empty() ||
            !frames.outputDir.empty() || frames.preview || frames.shapeGiven || inputOptions) {
            throw UsageError(
                "--schema only prints the chain's schema; it takes no --set, --alignment, inputs or output options");
        }
        // Returning early skips checkFrameOptions and checkInputOptions, so --schema needs no
        // inputs and no output directory.
        return;
    }
    checkFrameOptions(options.frames, "chain");
    // checkInputOptions is also given the frame options.
    checkInputOptions(options.input, options.frames);
}

}  // namespace

bool isChainCommand(int argc, const char* const* argv) {
    // With fewer than two arguments there is no command to look at.
    if (argc < 2) {
        return false;
    }
    const std::string command = argv[1];
    return command == "devices" || command == "chain";
}

ChainOptions parseChainOptions(int argc, const char* const* argv) {
    ChainOptions options;
    // Depth is the default sensor; --sensor replaces it in parseChain.
    options.sensor = TQ_SENSOR_DEPTH;
    // A help request is looked for from argv[2] on before anything else, so it is answered even
    // where other arguments would be refused.
    if (asksForHelp(argc, argv, 2)) {
        options.helpRequested = true;
        return options;
    }
    // Any command other than devices is parsed as chain.
    if (std::string(argv[1]) == "devices") {
        if (argc > 2) {
            throw UsageError(std::string("devices takes no arguments, got '") + argv[2] + "'");
        }
        options.command = ChainCommand::Devices;
        return options;
    }
    options.command = ChainCommand::Chain;
    parseChain(argc, argv, options);
    return options;
}

// Only the first ':' splits the text: in "2BC5:066B:1" the pid text is "066B:1", which fails.
// Parsing into a local leaves *id unchanged on failure.
bool parseDeviceId(const std::string& text, DeviceId* id) {
    const size_t colon = text.find(':');
    DeviceId parsed;
    if (colon == std::string::npos || !parseHex16(text.substr(0, colon), &parsed.vid) ||
        !parseHex16(text.substr(colon + 1), &parsed.pid)) {
        return false;
    }
    *id = parsed;
    return true;
}

std::string deviceIdText(DeviceId id) {
    char text[16];
    // %04X pads to four upper-case digits: vid 0x2BC5 and pid 0x66B give "2BC5:066B", nine
    // characters plus the terminator.
    std::snprintf(text, sizeof text, "%04X:%04X", id.vid, id.pid);
    return text;
}

const char* chainUsageText() {
    return "\n"
           "device chains of libframepipe:\n"
           "  tqdepth devices\n"
           "      List the device classes of libframepipe with their products (VID:PID in hex) and,\n"
           "      per sensor type, their filter chain.\n"
           "  tqdepth chain --device VID:PID [--device-class C] [--sensor N] --schema\n"
           "      Print the schema the device's chain for the sensor publishes.\n"
           "  tqdepth chain --device VID:PID [--device-class C] [--sensor N] [--set KEY=VALUE]...\n"
           "                [--preview] [INPUT...] -o OUTDIR\n"
           "      Run the device's chain for the sensor over the inputs (or the synthetic sequence) as\n"
           "      `run` does, printing per frame the total time and the time of each filter that ran.\n"
           "      Inputs may be raw device frames (--format, --width, --height) or disparity images\n"
           "      (the disparity options), so the chain's unpackers and disparity conversion do their work.\n"
           "\n"
           "      A filter that fails or returns no frame is named with the reason; that frame is not\n"
           "      written, and the run exits non-zero once every frame had its turn.\n"
           "\n"
           "options of chain (and -o, --preview, --diff, --quiet, --frames, --size, --depth-unit, --format,\n"
           "--width, --height, the disparity options and -- as for run):\n"
           "  --device VID:PID   a device's USB identifiers in hex, e.g. 2BC5:066B (0x prefix accepted)\n"
           "  --device-class C   enter the device in the run-time table of class C (Alder, Cedar or\n"
           "                     Birch) before registering it, as a host does for those products\n"
           "  --sensor N         sensor type of the chain, 1 to 12 (default 3, depth)\n"
           "  --set KEY=VALUE    set a schema line before the first frame, KEY exactly as --schema\n"
           "                     prints it, e.g. FrameMirror#255=1 or FrameRotate#0=90 (repeatable)\n"
           "  --alignment FILE   give the chain's alignment processor its settings before the first\n"
           "                     frame: lines 'intrinsic = fx fy cx cy width height', 'scale = s',\n"
           "                     'borders = left top right bottom', 'first = 0|1', 'pre_process =\n"
           "                     factor x_offset y_offset'; switch it on with --set HardwareD2CProcessor#255=1\n"
           "  --schema           print the chain's schema and stop\n";
}

}  // namespace tqdepth
