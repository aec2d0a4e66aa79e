// The presence checks the engine loaders run before reading a section.
#include <cstdio>
#include <exception>

#include "refine/engines/ini_file.h"

int check_de_section(ini::IniFile& file, const char* section, char* message, size_t message_size) {
    if (section == nullptr) return -1;
    try {
        // Looking the section up inserts it when absent; a present but empty section counts as missing.
        if (!file[section].empty()) return 0;
    } catch (const std::exception&) {
        return -1;
    }
    // snprintf never writes past message_size bytes and always ends the text with a NUL.
    if (message != nullptr && message_size > 0) {
        std::snprintf(message, message_size, "%s section not found!", section);
    }
    return -1;
}

int check_de_field(ini::IniFile file, const char* section, const char* field, char* message, size_t message_size) {
    if (section == nullptr || field == nullptr) return -1;
    try {
        if (file[section].count(field) != 0) return 0;
    } catch (const std::exception&) {
        return -1;
    }
    if (message != nullptr && message_size > 0) {
        std::snprintf(message, message_size, "Field %s not found in section %s", field, section);
    }
    return -1;
}
