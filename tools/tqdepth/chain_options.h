// The command line of the device commands, `tqdepth devices` and `tqdepth chain`, parsed as strictly as
// `run`: anything not understood is a UsageError naming it.
#pragma once

#include "command_line.h"
#include "input_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tqdepth {

enum class ChainCommand { Devices, Chain };

// A device's USB identifiers.
struct DeviceId {
    uint16_t vid = 0;
    uint16_t pid = 0;
};

struct ChainOptions {
    ChainCommand command = ChainCommand::Devices;
    bool helpRequested = false;
    DeviceId device;
    // --device-class: the class whose run-time device table the device is entered in before it is
    // registered (Alder, Cedar, Birch); empty when the device is looked up as it is.
    std::string runTimeClass;
    int sensor = 0;
    bool schemaOnly = false;  // --schema: print the chain's schema text and process nothing
    // Keys exactly as the chain's schema publishes them, e.g. "FrameMirror#255".
    std::vector<Setting> settings;
    // --alignment FILE: depth-to-colour alignment settings for the chain's alignment processor.
    std::string alignmentFile;
    FrameOptions frames;
    // Raw device frames or disparity frames instead of depth images, as for run.
    InputOptions input;
};

// True when argv names one of the device commands.
bool isChainCommand(int argc, const char* const* argv);

// argv[0] is the program name, argv[1] the command.
ChainOptions parseChainOptions(int argc, const char* const* argv);

// "VID:PID" in hexadecimal, one to four digits each, each with an optional 0x prefix.
bool parseDeviceId(const std::string& text, DeviceId* id);

// "2BC5:066B".
std::string deviceIdText(DeviceId id);

// The part of the usage text about the device commands.
const char* chainUsageText();

}  // namespace tqdepth
