/*
 * Turns the text of an alignment file into AlignmentSettings. parseAlignment walks it line by
 * line, drops '#' comments and blank lines, and splits each line at its first '=' into a key and
 * the words after it. Those words go to numbers, which parses and counts them, then to whole, flag
 * or single, which check each value's type and range. Every failure is a std::runtime_error whose
 * text begins with the line number and key. readAlignmentFile checks the path through
 * openForReading, reads the whole file into a string and puts the path in front of any parse
 * error.
 */
#include "alignment_file.h"

#include "image_file.h"

#include "command_line.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tqdepth {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so a file with CRLF line endings parses
// like one with LF; a line of blanks only gives "" because find_first_not_of returns npos.
std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    // Example: "  a b \r" has begin 2 and last non-blank 4, so the length is 4 - 2 + 1 = 3 and the
    // result is "a b".
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// The values of one line, each a plain decimal number; exactly count of them.
std::vector<double> numbers(const std::string& values, size_t count, const std::string& where) {
    std::istringstream words(values);
    std::vector<double> out;
    for (std::string word; words >> word;) {
        double value = 0;
        if (!parseNumber(word, &value)) throw std::runtime_error(where + ": '" + word + "' is not a number");
        out.push_back(value);
    }
    // Extra or missing values are an error, never ignored or defaulted: "scale = 1 2" fails with
    // "expected 1 number, got 2".
    if (out.size() != count) {
        throw std::runtime_error(where + ": expected " + std::to_string(count) + " number" + (count == 1 ? "" : "s") +
                                 ", got " + std::to_string(out.size()));
    }
    return out;
}

// Accepts only values with no fractional part that fit T: for int16_t, 640 passes while 640.5 and
// 40000 fail; for uint8_t, -1 fails.
template <class T>
T whole(double value, const std::string& where) {
    if (value != std::floor(value) || value < static_cast<double>(std::numeric_limits<T>::min()) ||
        value > static_cast<double>(std::numeric_limits<T>::max())) {
        throw std::runtime_error(where + ": " + std::to_string(value) + " is not a whole number from " +
                                 std::to_string(std::numeric_limits<T>::min()) + " to " +
                                 std::to_string(std::numeric_limits<T>::max()));
    }
    return static_cast<T>(value);
}

bool flag(double value, const std::string& where) {
    // Only exactly 0 or 1 is accepted; 0.5 or 2 throws.
    if (value != 0.0 && value != 1.0) throw std::runtime_error(where + ": expected 0 or 1");
    return value == 1.0;
}

float single(double value, const std::string& where) {
    // Refuses magnitudes beyond the largest float, such as 1e39, so only values a float can hold
    // reach the cast; those are rounded to the nearest float.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        throw std::runtime_error(where + ": " + std::to_string(value) + " is out of range");
    }
    return static_cast<float>(value);
}

}  // namespace

AlignmentSettings parseAlignment(const std::string& text) {
    AlignmentSettings settings;
    std::set<std::string> seen;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // The comment is cut at the first '#' before trimming, so "scale = 2 # note" parses as
        // "scale = 2" and a line holding only a comment is skipped.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // number counts every line read, blank and comment lines included, so it matches the line
        // an editor shows.
        const std::string where = "line " + std::to_string(number);
        const size_t equals = line.find('=');
        if (equals == std::string::npos) throw std::runtime_error(where + ": expected key = values");
        const std::string key = trimmed(line.substr(0, equals));
        // The values keep their leading blanks; numbers splits them on whitespace, so any spacing
        // after '=' is accepted.
        const std::string values = line.substr(equals + 1);
        // Each key may appear once; a repeat fails on the line of its second occurrence, even when
        // both lines give the same values.
        if (!seen.insert(key).second) throw std::runtime_error(where + ": " + key + " given twice");
        const std::string at = where + " (" + key + ")";
        if (key == "intrinsic") {
            const std::vector<double> v = numbers(values, 6, at);
            // The six values fill the intrinsic in member order: four floats first, then two whole
            // int16_t values.
            settings.intrinsic = {single(v[0], at), single(v[1], at), single(v[2], at), single(v[3], at),
                                  whole<int16_t>(v[4], at), whole<int16_t>(v[5], at)};
        } else if (key == "scale") {
            settings.scale = single(numbers(values, 1, at)[0], at);
        } else if (key == "borders") {
            const std::vector<double> v = numbers(values, 4, at);
            settings.left = whole<int16_t>(v[0], at);
            settings.top = whole<int16_t>(v[1], at);
            settings.right = whole<int16_t>(v[2], at);
            settings.bottom = whole<int16_t>(v[3], at);
        } else if (key == "first") {
            settings.first = flag(numbers(values, 1, at)[0], at);
        } else if (key == "second") {
            settings.second = flag(numbers(values, 1, at)[0], at);
        } else if (key == "mode") {
            settings.mode = whole<uint8_t>(numbers(values, 1, at)[0], at);
        } else if (key == "pre_process") {
            const std::vector<double> v = numbers(values, 3, at);
            settings.preProcess.factor = single(v[0], at);
            settings.preProcess.x_offset = whole<int16_t>(v[1], at);
            settings.preProcess.y_offset = whole<int16_t>(v[2], at);
            // Records that the line was present, which preProcess keeping its default value cannot
            // show by itself.
            settings.preProcessGiven = true;
        } else {
            throw std::runtime_error(where + ": unknown key '" + key +
                                     "' (intrinsic, scale, borders, first, second, mode, pre_process)");
        }
    }
    // Only intrinsic is required; every other key keeps its AlignmentSettings default when absent.
    // The check runs after the last line, so this message names no line.
    if (seen.count("intrinsic") == 0) throw std::runtime_error("no intrinsic = fx fy cx cy width height line");
    return settings;
}

AlignmentSettings readAlignmentFile(const std::string& path) {
    // A missing file or a directory is named as such, not read as an empty file.
    try {
        // Only the check is wanted here: the returned handle is dropped, and the file is opened
        // again as a stream below.
        openForReading(path);
    } catch (const ImageError& error) {
        throw std::runtime_error(std::string("cannot read the alignment file ") + error.what());
    }
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read the alignment file " + path);
    std::ostringstream text;
    // The whole file is read into memory, and parseAlignment works on that string.
    text << file.rdbuf();
    try {
        return parseAlignment(text.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace tqdepth
