/*
 * Fills a FalsePositiveFilterParams record from an INI file by walking a table: kSections lists
 * each section's keys with how to read them and the byte offset of their field in the packed
 * record. load_fp_filter_params first checks that the file opens; load then goes section by
 * section, checking that the section and every non-list key exist before reading that section's
 * keys. Each value is converted by kind and copied byte-wise to its offset, and the two tables go
 * through ParseIntArrayToFixedArray. Any exception from the INI model ends the load with -1, and
 * sections written before the failure stay written.
 */
#include "refine/engines/fp_ini_loader.h"

#include <locale.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/config_args.h"
#include "refine/engines/ini_file.h"

namespace {

// How a key's text becomes bytes: Bool as a single byte 0 or 1, List as 20 uint16 values.
enum class Read { UInt8, UInt16, Float, Bool, List };

// offset counts bytes from the start of the whole record, so the group's offset is already added.
struct Key {
    const char* name;
    Read read;
    size_t offset;  // of the field in the record
};

// keys has room for 32 entries, but only the first count are read; the largest section uses 22.
struct Section {
    const char* name;
    Key keys[32];
    int count;
};

// Each macro adds a group's offset within the record to a field's offset within its group. They
// are undefined after the table so they stay local to it.
#define FP_OFFSET(member) offsetof(FalsePositiveFilterParams, member)
#define EB(member) (FP_OFFSET(edgeBleedFilterParams) + offsetof(EdgeBleedNoiseParams, member))
#define TS(member) (FP_OFFSET(textureSparsityFilterParams) + offsetof(TextureSparsityNoiseParams, member))
#define PA(member) (FP_OFFSET(patternAmbiguityFilterParams) + offsetof(PatternAmbiguityNoiseParams, member))
#define GB(member) (FP_OFFSET(groundBelowFilterParams) + offsetof(GroundBelowNoiseParams, member))
#define BS(member) (FP_OFFSET(boxSelectedFilterParams) + offsetof(BoxSelectedNoiseParams, member))

// Sections in reading order, each with its keys in reading order.
const Section kSections[] = {
    {"rotParams",
     {{"clock_rot_90_times", Read::UInt8, FP_OFFSET(clock_rot_90_times)},
      {"is_rot_enable", Read::Bool, FP_OFFSET(is_rot_enable)}},
     2},
    {"globalParams",
     {{"width", Read::UInt16, FP_OFFSET(width)},
      {"height", Read::UInt16, FP_OFFSET(height)},
      {"new_val", Read::UInt16, FP_OFFSET(new_val)},
      {"max_size", Read::UInt16, FP_OFFSET(max_size)},
      {"gap", Read::UInt16, FP_OFFSET(gap)},
      {"array", Read::List, FP_OFFSET(array)}},
     6},
    {"edgeBleedFilterParams",
     {{"bleed_num", Read::UInt16, EB(bleed_num)},
      {"border_num", Read::UInt16, EB(border_num)},
      {"max_depth", Read::UInt16, EB(max_depth)},
      {"min_x_ratio", Read::Float, EB(min_x_ratio)},
      {"min_y_ratio", Read::Float, EB(min_y_ratio)},
      {"max_x_ratio", Read::Float, EB(max_x_ratio)},
      {"max_y_ratio", Read::Float, EB(max_y_ratio)},
      {"couple_ratio", Read::Float, EB(couple_ratio)},
      {"is_edgeBleedFilter_enable", Read::Bool, EB(is_edgeBleedFilter_enable)}},
     9},
    {"textureSparsityFilterParams",
     {{"max_size", Read::UInt16, TS(max_size)},
      {"max_depth", Read::UInt16, TS(max_depth)},
      {"min_x_ratio", Read::Float, TS(min_x_ratio)},
      {"max_x_ratio", Read::Float, TS(max_x_ratio)},
      {"min_y_ratio", Read::Float, TS(min_y_ratio)},
      {"max_y_ratio", Read::Float, TS(max_y_ratio)},
      {"max_x_ratio_extra", Read::Float, TS(max_x_ratio_extra)},
      {"max_w_ratio", Read::Float, TS(max_w_ratio)},
      {"max_h_ratio", Read::Float, TS(max_h_ratio)},
      {"size_ratio_0", Read::Float, TS(size_ratio) + 0},
      {"size_ratio_1", Read::Float, TS(size_ratio) + 4},
      {"size_ratio_2", Read::Float, TS(size_ratio) + 8},
      {"size_ratio_3", Read::Float, TS(size_ratio) + 12},
      {"ratio_0", Read::Float, TS(ratio) + 0},
      {"ratio_1", Read::Float, TS(ratio) + 4},
      {"ratio_2", Read::Float, TS(ratio) + 8},
      {"ratio_3", Read::Float, TS(ratio) + 12},
      {"non_ratio_0", Read::Float, TS(non_ratio) + 0},
      {"non_ratio_1", Read::Float, TS(non_ratio) + 4},
      {"non_ratio_2", Read::Float, TS(non_ratio) + 8},
      {"non_ratio_3", Read::Float, TS(non_ratio) + 12},
      {"is_textureSparsityFilter_enable", Read::Bool, TS(is_textureSparsityFilter_enable)}},
     22},
    {"patternAmbiguityFilterParams",
     {{"max_size", Read::UInt16, PA(max_size)},
      {"max_depth", Read::UInt16, PA(max_depth)},
      {"max_bg_depth", Read::UInt16, PA(max_bg_depth)},
      {"cont_ratio", Read::Float, PA(cont_ratio)},
      {"search_ratio", Read::Float, PA(search_ratio)},
      {"min_x_ratio", Read::Float, PA(min_x_ratio)},
      {"max_x_ratio", Read::Float, PA(max_x_ratio)},
      {"min_y_ratio", Read::Float, PA(min_y_ratio)},
      {"max_y_ratio", Read::Float, PA(max_y_ratio)},
      {"is_patternAmbiguityFilter_enable", Read::Bool, PA(is_patternAmbiguityFilter_enable)},
      {"score_array", Read::List, PA(score_array)}},
     11},
    {"groundBelowFilterParams",
     {{"max_size", Read::UInt16, GB(max_size)},
      {"min_y_ratio", Read::Float, GB(min_y_ratio)},
      {"fx", Read::Float, GB(fx)},
      {"fy", Read::Float, GB(fy)},
      {"cx", Read::Float, GB(cx)},
      {"cy", Read::Float, GB(cy)},
      {"coef_a", Read::Float, GB(coef_a)},
      {"coef_b", Read::Float, GB(coef_b)},
      {"coef_c", Read::Float, GB(coef_c)},
      {"coef_d", Read::Float, GB(coef_d)},
      {"is_groundBelowFilter_enable", Read::Bool, GB(is_groundBelowFilter_enable)}},
     11},
    {"boxSelectedFilterParams",
     {{"max_size", Read::UInt16, BS(max_size)},
      {"min_x_ratio", Read::Float, BS(min_x_ratio)},
      {"max_x_ratio", Read::Float, BS(max_x_ratio)},
      {"min_y_ratio", Read::Float, BS(min_y_ratio)},
      {"max_y_ratio", Read::Float, BS(max_y_ratio)},
      {"is_boxSelectedFilter_enable", Read::Bool, BS(is_boxSelectedFilter_enable)}},
     6},
};

#undef FP_OFFSET
#undef EB
#undef TS
#undef PA
#undef GB
#undef BS

// Both "array" and "score_array" hold this many entries.
constexpr int kListLength = refine::kFpTableLength;
// Holds the longest "Field %s not found in section %s" of the table with room to spare.
constexpr size_t kMessageSize = 256;

// Fields may lie at odd offsets: every value goes through an aligned local and is copied in byte-wise.
template <class T>
void store(FalsePositiveFilterParams* record, size_t offset, T value) {
    // sizeof value takes the width from T, so a key's read kind must match its field's type. A
    // UInt16 key on a float field would write only 2 of its 4 bytes.
    std::memcpy(reinterpret_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

// Parses into a local 20-entry table, then copies the whole table to the record in one step.
void readList(const ini::IniField& field, FalsePositiveFilterParams* record, size_t offset) {
    uint16_t values[kListLength];
    std::memcpy(values, reinterpret_cast<const uint8_t*>(record) + offset, sizeof values);
    const int count = ParseIntArrayToFixedArray(field.asString().c_str(), values, kListLength);
    // Empty text, a missing key included, also gives 0; the record's table is then left unchanged.
    if (count == 0) {
        std::printf("Error: Failed to parse LUT values. Using default values.\n");
        return;
    }
    // With 5 values, for example, entries 5 .. 19 become 0. Values past the 20th are never parsed.
    if (count < kListLength) {
        std::printf("Warning: Only %d values provided, expected %d. Remaining set to 0.\n", count, kListLength);
        for (int i = count; i < kListLength; ++i) values[i] = 0;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(record) + offset, values, sizeof values);
}

void readKey(const ini::IniField& field, const Key& key, FalsePositiveFilterParams* record) {
    switch (key.read) {
        case Read::UInt8:
            store(record, key.offset, field.asUInt8());
            break;
        case Read::UInt16:
            store(record, key.offset, field.asUInt16());
            break;
        case Read::Float:
            store(record, key.offset, field.asFloat());
            break;
        case Read::Bool:
            // Stored as exactly 1 or 0, so an enabled flag always holds the one value that turns a
            // rule on.
            store(record, key.offset, static_cast<uint8_t>(field.asBool() ? 1 : 0));
            break;
        case Read::List:
            readList(field, record, key.offset);
            break;
    }
}

// Returns -1 at the first missing section or key; a section is read only after all of its checked
// keys were found.
int load(const char* path, FalsePositiveFilterParams* record) {
    ini::IniFile file(path, '=', ';');
    char message[kMessageSize];
    for (const Section& section : kSections) {
        // The checker writes its own text into message, which is printed as it is.
        if (check_de_section(file, section.name, message, sizeof message) != 0) {
            std::fprintf(stderr, "%s\n", message);
            return -1;
        }
        // Checking every key first means a missing key leaves this section's fields unwritten.
        for (int k = 0; k < section.count; ++k) {
            const Key& key = section.keys[k];
            if (key.read == Read::List) continue;  // a missing list reads as empty and keeps the table
            if (check_de_field(file, section.name, key.name, message, sizeof message) != 0) {
                std::fprintf(stderr, "%s\n", message);
                return -1;
            }
        }
        ini::IniSection& fields = file[section.name];
        for (int k = 0; k < section.count; ++k) {
            readKey(fields[section.keys[k].name], section.keys[k], record);
        }
    }
    return 0;
}

// Accepts only the ASCII digits, whatever the current locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int load_fp_filter_params(const char* path, FalsePositiveFilterParams* record) {
    if (path == nullptr || record == nullptr) return -1;
    // The file is only probed here; the INI model reads it.
    std::FILE* probe = std::fopen(path, "r");
    if (probe == nullptr) {
        std::fprintf(stderr, "Cannot open file %s\n", path);
        return -1;
    }
    std::fclose(probe);
    // Exceptions are caught here so that none leaves this exported function.
    try {
        return load(path, record);
    } catch (...) {
        // Syntax, conversion and range failures end the load without a message.
        return -1;
    }
}

// Example: " 12, 7,x" stores 12 and 7 and returns 2; "5," returns 1; "-3,4" returns 0.
int ParseIntArrayToFixedArray(const char* text, uint16_t* out, int limit) {
    // Returns 0 for empty text, which readList treats as a failed parse.
    if (text == nullptr || out == nullptr || limit < 1 || *text == '\0') return 0;
    int count = 0;
    const char* p = text;
    while (count < limit) {
        while (*p == ' ') ++p;
        // Only a digit or a minus sign may start a value, so strtol_l never gets to skip tabs or
        // accept a '+'.
        if (!isDigit(*p) && *p != '-') break;
        char* end = nullptr;
        // A lone '-' converts nothing, so end stays at p and the list ends. A value such as 70000
        // ends it too.
        const long value = strtol_l(p, &end, 10, tqplugin::cLocale());
        // Taken as unsigned, every negative value is too large: a minus sign ends the list.
        if (end == p || static_cast<unsigned long>(value) > 65535UL) break;
        out[count++] = static_cast<uint16_t>(value);
        p = end;
        while (*p == ' ') ++p;
        // Anything but a comma after a value, as in "1;2" or "1 2", ends the list with the values
        // so far.
        if (*p != ',') break;
        ++p;
        // A trailing comma ends the list without adding a value.
        if (*p == '\0') break;
    }
    // count is never above limit.
    return count;
}
