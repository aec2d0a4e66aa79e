// The in-memory model of an engine parameter file: sections of named text fields, parsed from and written
// back to INI text, with typed reads that check their range. The noise engines' loaders build one from
// a path and read it; callers outside the library may use the exported classes the same way.
//
// The model reports a syntax failure by throwing std::logic_error ("l<line>: ini parsing failed, ...")
// and a failed typed read by throwing std::domain_error; both stay inside the library's own exports.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#define TQ_INI_API __attribute__((visibility("default")))

namespace ini {

// One field value, kept as its text; every typed read converts the text anew.
class TQ_INI_API IniField {
public:
    IniField() = default;
    IniField(const std::string& text);  // NOLINT: a field is its text
    IniField(const char* text);         // NOLINT

    IniField& operator=(const std::string& text);
    // Without this a string literal would take the bool overload.
    IniField& operator=(const char* text);
    IniField& operator=(int value);
    IniField& operator=(unsigned int value);
    IniField& operator=(float value);
    IniField& operator=(double value);
    IniField& operator=(bool value);

    const std::string& asString() const;
    int asInt() const;
    unsigned int asUInt() const;
    int8_t asInt8() const;
    uint8_t asUInt8() const;
    int16_t asInt16() const;
    uint16_t asUInt16() const;
    int32_t asInt32() const;
    uint32_t asUInt32() const;
    int64_t asInt64() const;
    uint64_t asUInt64() const;
    // Finite values only: overflow, "inf" and "nan" are refused, underflow is accepted.
    float asFloat() const;
    double asDouble() const;
    // "1"/"TRUE" and "0"/"FALSE" in any letter case.
    bool asBool() const;

private:
    std::string text_;
};

// Fields by name, in byte-wise name order; names are case-sensitive.
using IniSection = std::map<std::string, IniField>;

class TQ_INI_API IniFile {
public:
    using Sections = std::map<std::string, IniSection>;

    explicit IniFile(char fieldSep = '=', char commentChar = ';');
    IniFile(const std::string& path, char fieldSep, char commentChar);
    IniFile(std::istream& input, char fieldSep, char commentChar);
    IniFile(const IniFile& other);
    IniFile& operator=(const IniFile& other);
    ~IniFile();

    void setFieldSep(char sep);
    void setCommentChar(char comment);
    char fieldSep() const;
    char commentChar() const;

    // A file that cannot be opened leaves the model empty and says nothing: the loaders probe the path
    // themselves first.
    void load(const std::string& path);
    // Replaces the whole content. Sections and fields stored before a syntax failure stay.
    void decode(std::istream& input);
    void decode(const std::string& text);
    void encode(std::ostream& output) const;
    std::string encode() const;
    // Truncates the file and writes the model; a file that cannot be opened is left alone, silently.
    void save(const std::string& path) const;

    // Looks a section up, inserting an empty one when absent (a read of a missing field then yields
    // empty text, whose conversion fails).
    IniSection& operator[](const std::string& name);
    bool contains(const std::string& name) const;
    const Sections& sections() const;
    size_t size() const;
    void clear();

private:
    Sections sections_;
    char fieldSep_;
    char commentChar_;
};

}  // namespace ini

// Presence checks the loaders run before reading a section. Each returns 0 when what it looks for is
// there; otherwise it writes its message (NUL-terminated, cut to message_size bytes) into `message` and
// returns -1. A null name returns -1; a null message buffer or a message_size of 0 is never written.

// The section must hold at least one field ("%s section not found!"). Looking it up inserts it empty
// into the caller's model when absent, as any section lookup does.
TQ_INI_API int check_de_section(ini::IniFile& file, const char* section, char* message, size_t message_size);

// The section must hold the field ("Field %s not found in section %s"). Works on its own copy of the
// model, so the caller's model never changes.
TQ_INI_API int check_de_field(ini::IniFile file, const char* section, const char* field, char* message,
                              size_t message_size);
