/*
 * Stores a field as text and reads it back as a typed value. Each setter formats its value into
 * text once. Each numeric read parses the stored text with the ini_text helpers, and the narrower
 * integer reads then check that the result fits their type, throwing std::domain_error with the
 * read's name when it does not.
 */
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "refine/engines/ini_file.h"
#include "refine/engines/ini_text.h"

namespace ini {

namespace {

// The signed value must survive truncation to T; the message names the read that refused it.
template <class T>
T signedIn(const std::string& text, const char* typeName) {
    const long long v = strToLLong(text);
    // A round trip through T catches truncation: for int8_t, "200" parses to 200 and casts to -56,
    // which differs, so it throws, while "-128" comes back unchanged and passes.
    if (static_cast<long long>(static_cast<T>(v)) != v) {
        throw std::domain_error(std::string("field is out of ") + typeName + " range: " + text);
    }
    return static_cast<T>(v);
}

template <class T>
T unsignedIn(const std::string& text, const char* typeName) {
    const unsigned long long v = strToULLong(text);
    // The value is unsigned, so only the upper bound needs a check: for uint8_t, "255" passes and
    // "256" throws.
    if (v > std::numeric_limits<T>::max()) {
        throw std::domain_error(std::string("field is out of ") + typeName + " range: " + text);
    }
    return static_cast<T>(v);
}

// Default stream formatting (six significant digits, as %g chooses), with a "." whatever the locale.
template <class T>
std::string formatted(T value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // 0.5 gives "0.5", but 1234567.0 gives "1.23457e+06", so a large value read back loses digits.
    out << value;
    return out.str();
}

}  // namespace

IniField::IniField(const std::string& text) : text_(text) {}
// A null pointer is stored as empty text, because constructing std::string from null is undefined.
IniField::IniField(const char* text) : text_(text != nullptr ? text : "") {}

IniField& IniField::operator=(const std::string& text) {
    text_ = text;
    return *this;
}
IniField& IniField::operator=(const char* text) {
    text_ = text != nullptr ? text : "";
    return *this;
}
IniField& IniField::operator=(int value) {
    text_ = std::to_string(value);
    return *this;
}
IniField& IniField::operator=(unsigned int value) {
    text_ = std::to_string(value);
    return *this;
}
IniField& IniField::operator=(float value) {
    text_ = formatted(value);
    return *this;
}
IniField& IniField::operator=(double value) {
    text_ = formatted(value);
    return *this;
}
IniField& IniField::operator=(bool value) {
    text_ = value ? "true" : "false";
    return *this;
}

const std::string& IniField::asString() const {
    return text_;
}
int IniField::asInt() const {
    return signedIn<int32_t>(text_, "Int");
}
unsigned int IniField::asUInt() const {
    return unsignedIn<uint32_t>(text_, "UInt");
}
int8_t IniField::asInt8() const {
    return signedIn<int8_t>(text_, "Int8");
}
uint8_t IniField::asUInt8() const {
    return unsignedIn<uint8_t>(text_, "UInt8");
}
int16_t IniField::asInt16() const {
    return signedIn<int16_t>(text_, "Int16");
}
uint16_t IniField::asUInt16() const {
    return unsignedIn<uint16_t>(text_, "UInt16");
}
int32_t IniField::asInt32() const {
    return signedIn<int32_t>(text_, "Int32");
}
uint32_t IniField::asUInt32() const {
    return unsignedIn<uint32_t>(text_, "UInt32");
}
// The parser's long long result comes back as is, with no narrowing check.
int64_t IniField::asInt64() const {
    return strToLLong(text_);
}
uint64_t IniField::asUInt64() const {
    return strToULLong(text_);
}
float IniField::asFloat() const {
    return strToFloat(text_);
}
double IniField::asDouble() const {
    return strToDouble(text_);
}

bool IniField::asBool() const {
    std::string upper = text_;
    for (char& c : upper) {
        // Through unsigned char: a byte of 0x80 and above is a valid argument only that way.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The comparison runs on the upper-cased copy, so "True" and "tRuE" pass while "yes" or "2"
    // throws.
    if (upper == "1" || upper == "TRUE") return true;
    if (upper == "0" || upper == "FALSE") return false;
    throw std::domain_error(text_ + " is not a bool");
}

}  // namespace ini
