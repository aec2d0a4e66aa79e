// The INI model of the engine parameter files on any text: decoded with a chosen field separator and
// comment character, every field then read as every type, and the presence checks writing their messages
// into a caller buffer of fuzzed size that is exactly that large, so a write past it is caught.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "refine/engines/ini_file.h"

namespace {

// Separators and comment characters the loaders use, and one from the input now and then.
constexpr char kSeparators[] = {'=', ':', ' ', '\t'};
constexpr char kComments[] = {';', '#', '/', '='};
constexpr unsigned kMaxMessageSize = 24;

template <class Read>
void readAs(const ini::IniField& field, Read read) {
    try {
        read(field);
    } catch (const std::domain_error&) {
        // A text that is no value of the type is refused; anything else escaping is a fault.
    }
}

void readEveryType(const ini::IniField& field) {
    readAs(field, [](const ini::IniField& f) { return f.asInt(); });
    readAs(field, [](const ini::IniField& f) { return f.asUInt(); });
    readAs(field, [](const ini::IniField& f) { return f.asInt8(); });
    readAs(field, [](const ini::IniField& f) { return f.asUInt8(); });
    readAs(field, [](const ini::IniField& f) { return f.asInt16(); });
    readAs(field, [](const ini::IniField& f) { return f.asUInt16(); });
    readAs(field, [](const ini::IniField& f) { return f.asInt32(); });
    readAs(field, [](const ini::IniField& f) { return f.asUInt32(); });
    readAs(field, [](const ini::IniField& f) { return f.asInt64(); });
    readAs(field, [](const ini::IniField& f) { return f.asUInt64(); });
    readAs(field, [](const ini::IniField& f) {
        const float v = f.asFloat();
        if (v != v || v - v != 0) std::abort();  // only finite values may be read
        return v;
    });
    readAs(field, [](const ini::IniField& f) {
        const double v = f.asDouble();
        if (v != v || v - v != 0) std::abort();
        return v;
    });
    readAs(field, [](const ini::IniField& f) { return f.asBool(); });
}

// A failed check must leave a NUL-terminated message inside the buffer it was given.
void expectMessageInside(int status, const std::vector<char>& message) {
    if (status != 0 && !message.empty() && std::memchr(message.data(), '\0', message.size()) == nullptr) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    const uint8_t sepByte = in.byte();
    const uint8_t commentByte = in.byte();
    const char sep = sepByte < 0xF0 ? kSeparators[sepByte % sizeof kSeparators] : static_cast<char>(in.byte());
    const char comment =
        commentByte < 0xF0 ? kComments[commentByte % sizeof kComments] : static_cast<char>(in.byte());
    const unsigned messageSize = in.choice(kMaxMessageSize + 1);
    const std::vector<uint8_t> bytes = in.rest();
    const std::string text(bytes.begin(), bytes.end());

    ini::IniFile file(sep, comment);
    try {
        file.decode(text);
    } catch (const std::logic_error&) {
        // A syntax failure keeps what was stored before it, which is read below all the same.
    }
    std::vector<std::string> sectionNames;
    for (const auto& section : file.sections()) {
        sectionNames.push_back(section.first);
        for (const auto& field : section.second) {
            readEveryType(field.second);
            std::vector<char> message(messageSize);
            expectMessageInside(check_de_field(file, section.first.c_str(), field.first.c_str(),
                                               message.empty() ? nullptr : message.data(), message.size()),
                                message);
        }
    }
    // Names that are not there, and the presence checks on every section found.
    sectionNames.push_back("speckleFilterParams");
    for (const std::string& name : sectionNames) {
        std::vector<char> message(messageSize);
        expectMessageInside(check_de_section(file, name.c_str(), message.empty() ? nullptr : message.data(),
                                             message.size()),
                            message);
        std::vector<char> fieldMessage(messageSize);
        expectMessageInside(check_de_field(file, name.c_str(), "img_width",
                                           fieldMessage.empty() ? nullptr : fieldMessage.data(), fieldMessage.size()),
                            fieldMessage);
    }
    // Whatever the model took in, hostile names and values included, is written out as text.
    (void)file.encode();
    return 0;
}
