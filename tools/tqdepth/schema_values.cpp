#include "schema_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace tqdepth {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

SchemaLine readLine(const std::string& text) {
    // Six separators: the description, the last field, may hold commas of its own.
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 6) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            break;
        }
        fields.push_back(trimmed(text.substr(start, comma - start)));
        start = comma + 1;
    }
    fields.push_back(trimmed(text.substr(start)));

    SchemaLine line;
    line.key = fields[0];
    if (fields.size() < 7) {
        return line;
    }
    line.type = fields[1];
    line.current = fields[5];
    line.description = fields[6];
    double current = 0;
    line.readable = parseNumber(fields[2], &line.min) && parseNumber(fields[3], &line.max) &&
                    parseNumber(fields[4], &line.step) && parseNumber(line.current, &current);
    return line;
}

std::string joinKeys(const std::vector<SchemaLine>& lines) {
    std::string keys;
    for (const SchemaLine& line : lines) {
        keys += (keys.empty() ? "" : ", ") + line.key;
    }
    return keys;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// How far from a whole number of steps a value may lie, in steps: a decimal step such as 0.001 is not
// exact in binary, so 0.003 is 2.0000000000000004 steps above 0.001, while 0.0015 is half a step off.
constexpr double kStepSlack = 1e-6;

// Whether value lies a whole number of steps above min; a line without a positive step takes any value.
bool onStep(double value, double min, double step) {
    if (!(step > 0)) {
        return true;
    }
    const double steps = (value - min) / step;
    return std::fabs(steps - std::round(steps)) <= kStepSlack * std::max(1.0, std::fabs(steps));
}

// The text the chain reads back as exactly this value; refuses values the line does not take.
std::string valueText(const SchemaLine& line, const Setting& setting) {
    const std::string what = setting.name + "=" + setting.text;
    const std::string range = " (" + line.type + " from " + number(line.min) + " to " + number(line.max) + ")";
    if (!line.readable) {
        throw std::runtime_error("cannot set " + what + ": the chain published an unreadable schema line for it");
    }
    if (setting.value < line.min || setting.value > line.max) {
        throw std::runtime_error(what + " is out of range" + range);
    }
    if (line.type != "float" && line.type != "integer" && line.type != "boolean") {
        throw std::runtime_error("cannot set " + what + ": its schema line has the unknown type '" + line.type + "'");
    }
    if (line.type != "float" && setting.value != std::floor(setting.value)) {
        throw std::runtime_error(what + ": " + setting.name + " takes whole numbers" + range);
    }
    // A switch is read as "on" only from the exact text 1; anything else would quietly turn it off.
    if (line.type == "boolean" && setting.value != 0 && setting.value != 1) {
        throw std::runtime_error(what + ": " + setting.name + " takes 0 or 1");
    }
    if (!onStep(setting.value, line.min, line.step)) {
        throw std::runtime_error(what + ": " + setting.name + " takes steps of " + number(line.step) + " from " +
                                 number(line.min) + range);
    }
    return number(setting.value);
}

}  // namespace

std::vector<SchemaLine> readSchema(const std::string& text) {
    // Split as the chain splits it when it matches values to lines: everything up to the last '\n',
    // empty pieces included, so the k-th line here is the k-th line there.
    std::vector<SchemaLine> lines;
    if (text.empty()) {
        return lines;
    }
    const size_t last = text.rfind('\n');
    const std::string body = last == std::string::npos ? text : text.substr(0, last);
    size_t start = 0;
    for (size_t end = body.find('\n'); end != std::string::npos; end = body.find('\n', start)) {
        lines.push_back(readLine(body.substr(start, end - start)));
        start = end + 1;
    }
    lines.push_back(readLine(body.substr(start)));
    return lines;
}

std::vector<std::string> configValues(const std::vector<SchemaLine>& lines, const std::vector<Setting>& settings) {
    std::map<std::string, const Setting*> byKey;
    for (const Setting& setting : settings) {
        const bool known =
            std::any_of(lines.begin(), lines.end(), [&](const SchemaLine& l) { return l.key == setting.name; });
        if (!known) {
            throw std::runtime_error(
                "unknown key '" + setting.name + "'" +
                (lines.empty() ? "; the chain publishes no settings" : "; the chain publishes: " + joinKeys(lines)));
        }
        if (!byKey.emplace(setting.name, &setting).second) {
            throw std::runtime_error("--set " + setting.name + " given more than once");
        }
    }
    std::vector<std::string> values;
    for (const SchemaLine& line : lines) {
        const auto setting = byKey.find(line.key);
        if (setting != byKey.end()) {
            values.push_back(valueText(line, *setting->second));
        } else if (line.readable) {
            values.push_back(line.current);
        } else {
            // Its value would have to be guessed, and a guess would change a setting nobody asked for.
            throw std::runtime_error(
                "cannot apply settings: the chain published a schema line that cannot be read back: '" + line.key +
                "'");
        }
    }
    return values;
}

}  // namespace tqdepth
