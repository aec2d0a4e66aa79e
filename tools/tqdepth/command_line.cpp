#include "command_line.h"

#include "image_io.h"
#include "options.h"

#include <cstdint>
#include <cstdlib>

namespace tqdepth {

std::string optionValue(int argc, const char* const* argv, int* i) {
    if (*i + 1 >= argc) {
        throw UsageError(std::string(argv[*i]) + " needs a value");
    }
    ++*i;
    return argv[*i];
}

bool parseCount(const std::string& text, int limit, int* value) {
    // At most nine digits, so the number is read without overflow before it is compared with limit.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int parsed = std::atoi(text.c_str());
    if (parsed < 1 || parsed > limit) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseFrameSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseCount(text.substr(0, x), kMaxImageSide, width) &&
           parseCount(text.substr(x + 1), kMaxImageSide, height) && int64_t(*width) * *height <= kMaxImagePixels;
}

}  // namespace tqdepth
