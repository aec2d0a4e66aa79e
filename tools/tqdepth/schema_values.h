// A device chain's published schema, read line by line, and the one-value-per-line argument vector that
// configures the chain: every line keeps its published current value unless a setting names its key.
#pragma once

#include "command_line.h"

#include <string>
#include <vector>

namespace tqdepth {

// "FrameRotate#0, integer, 0, 270, 90, 0, rotation angle in degrees, clockwise"
struct SchemaLine {
    std::string key;   // filter name '#' item index; 255 is the filter's enable switch
    std::string type;  // "integer", "float" or "boolean"
    double min = 0;
    double max = 0;
    double step = 0;
    std::string current;  // the value text as published
    std::string description;
    bool readable = false;  // all seven fields were there and the numbers are numbers
};

// One entry per line of text, in the order and with the line count the chain itself uses to match
// values to lines; an empty line is an unreadable entry of its own.
std::vector<SchemaLine> readSchema(const std::string& text);

// The value texts to pass for lines, in line order. A setting whose key is not a line, that names a
// line twice, or whose value its line does not take (outside min..max, not whole for an integer, not a
// multiple of the step from min, not 0 or 1 for a boolean) is a std::runtime_error saying which.
std::vector<std::string> configValues(const std::vector<SchemaLine>& lines, const std::vector<Setting>& settings);

}  // namespace tqdepth
