#include "refine/engines/ini_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "refine/engines/ini_text.h"

namespace ini {

namespace {

[[noreturn]] void parseFailure(size_t line, const char* reason) {
    throw std::logic_error("l" + std::to_string(line) + ": ini parsing failed, " + reason);
}

// "#", ";" and "%" open a comment line whatever the comment character is, but only in the line's first
// byte: an indented marker is part of a field line.
bool isCommentLine(const std::string& raw, char commentChar) {
    if (raw.empty()) return false;
    const char first = raw[0];
    return first == commentChar || first == '#' || first == ';' || first == '%';
}

}  // namespace

IniFile::IniFile(char fieldSep, char commentChar) : fieldSep_(fieldSep), commentChar_(commentChar) {}

IniFile::IniFile(const std::string& path, char fieldSep, char commentChar) : IniFile(fieldSep, commentChar) {
    load(path);
}

IniFile::IniFile(std::istream& input, char fieldSep, char commentChar) : IniFile(fieldSep, commentChar) {
    decode(input);
}

IniFile::IniFile(const IniFile& other) = default;
IniFile& IniFile::operator=(const IniFile& other) = default;
IniFile::~IniFile() = default;

void IniFile::setFieldSep(char sep) {
    fieldSep_ = sep;
}
void IniFile::setCommentChar(char comment) {
    commentChar_ = comment;
}
char IniFile::fieldSep() const {
    return fieldSep_;
}
char IniFile::commentChar() const {
    return commentChar_;
}

void IniFile::load(const std::string& path) {
    std::ifstream input(path);
    if (!input.is_open()) {
        sections_.clear();
        return;
    }
    decode(input);
}

void IniFile::decode(std::istream& input) {
    sections_.clear();
    IniSection* current = nullptr;
    std::string raw;
    size_t lineNumber = 0;
    // A last line without a line feed still comes out of getline once.
    while (std::getline(input, raw)) {
        ++lineNumber;
        if (isCommentLine(raw, commentChar_)) continue;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == 1) parseFailure(lineNumber, "section is empty");
            if (close == std::string::npos) parseFailure(lineNumber, "section not closed");
            if (close != line.size() - 1) parseFailure(lineNumber, "no end of line after section");
            // A repeated header reopens its section, so the fields of both merge.
            current = &sections_[line.substr(1, close - 1)];
            continue;
        }
        if (current == nullptr) parseFailure(lineNumber, "field has no section");
        const size_t sep = line.find(fieldSep_);
        if (sep == std::string::npos) continue;
        // Comment markers are cut from names only: a value keeps its text to the end of the line.
        (*current)[value(trim(line.substr(0, sep)))] = trim(line.substr(sep + 1));
    }
}

void IniFile::decode(const std::string& text) {
    std::istringstream input(text);
    decode(input);
}

void IniFile::encode(std::ostream& output) const {
    for (const auto& section : sections_) {
        output << '[' << section.first << "]\n" << std::flush;
        for (const auto& field : section.second) {
            output << field.first << fieldSep_ << field.second.asString() << '\n' << std::flush;
        }
    }
}

std::string IniFile::encode() const {
    std::ostringstream output;
    encode(output);
    return output.str();
}

void IniFile::save(const std::string& path) const {
    std::ofstream output(path, std::ios::out | std::ios::trunc);
    if (!output.is_open()) return;
    encode(output);
}

IniSection& IniFile::operator[](const std::string& name) {
    return sections_[name];
}
bool IniFile::contains(const std::string& name) const {
    return sections_.count(name) != 0;
}
const IniFile::Sections& IniFile::sections() const {
    return sections_;
}
size_t IniFile::size() const {
    return sections_.size();
}
void IniFile::clear() {
    sections_.clear();
}

}  // namespace ini
