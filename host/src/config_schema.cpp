// Schema text parsing.
#include "config_schema.h"

#include <string_view>

#include "c_locale_numbers.h"

namespace tequra_host {
namespace {

// Matching is exact and case-sensitive, so a word such as "Integer" falls through to float.
TQFilterConfigValueType type_of_word(std::string_view word) {
    if (word == "integer" || word == "uint16_t" || word == "uint32_t") return TQ_FILTER_CONFIG_VALUE_TYPE_INT;
    if (word == "bool" || word == "boolean") return TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN;
    // "float" and anything unknown: a float item still takes any number the filter may accept.
    return TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT;
}

// Splits at the first six commas only, so the seventh field keeps any later commas: "gain, float,
// 0, 2, 0.1, 1, level, in dB" gives the description "level, in dB".
SchemaItem parse_line(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() < 6) {
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) break;
        fields.push_back(trim_blanks(line.substr(0, comma)));
        line.remove_prefix(comma + 1);
    }
    fields.push_back(trim_blanks(line));

    // A field the line lacks reads as empty, so its name or description is empty and its number is
    // 0.
    auto field = [&](size_t index) { return index < fields.size() ? fields[index] : std::string_view(); };
    SchemaItem item;
    item.name = std::string(field(0));
    // A line cut short is not trusted for its type word either.
    item.type = fields.size() < 7 ? TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT : type_of_word(field(1));
    item.min = read_leading_number(field(2));
    item.max = read_leading_number(field(3));
    item.step = read_leading_number(field(4));
    item.def = read_leading_number(field(5));
    item.desc = std::string(field(6));
    return item;
}

}  // namespace

// Splits on '\n' alone; a '\r' left at a line's end is stripped from the last field by
// trim_blanks, and a final line without a newline is still read.
std::vector<SchemaItem> parse_schema(const char* text) {
    std::vector<SchemaItem> items;
    if (text == nullptr) return items;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (!trim_blanks(line).empty()) items.push_back(parse_line(line));
    }
    return items;
}

}  // namespace tequra_host
