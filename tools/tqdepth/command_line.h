// Pieces of command-line parsing that every command of tqdepth reads the same way.
#pragma once

#include <string>

namespace tqdepth {

// The value of the option at argv[*i], consuming it; a UsageError when it is missing.
std::string optionValue(int argc, const char* const* argv, int* i);

// A whole positive decimal number up to limit, digits only.
bool parseCount(const std::string& text, int limit, int* value);

// WIDTHxHEIGHT within the image limits of image_io.h.
bool parseFrameSize(const std::string& text, int* width, int* height);

}  // namespace tqdepth
