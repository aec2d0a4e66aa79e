// The INI model as a caller of librefine uses it: the exported classes and presence checks. Syntax
// failures with their line numbers, every typed read's conversion and range failures, comment and
// section rules, encoding order, the presence checks' buffers, and hostile texts that must come back
// cleanly (no final line feed, very long lines, bytes above 0x7F, embedded NUL).
#include <gtest/gtest.h>
#include <unistd.h>

#include <locale.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "refine/engines/ini_file.h"

namespace {

using ini::IniField;
using ini::IniFile;

// Builds a model with '=' as the field separator and ';' as the comment character, then decodes
// the text. Any exception from decode reaches the calling test unchanged.
IniFile decoded(const std::string& text) {
    IniFile file('=', ';');
    file.decode(text);
    return file;
}

// The message of the std::logic_error (not a domain error) that decoding the text throws.
std::string syntaxFailure(const std::string& text) {
    IniFile file('=', ';');
    try {
        file.decode(text);
    } catch (const std::domain_error& e) {
        // This handler must come after the domain_error one. std::domain_error derives from
        // std::logic_error, so in the other order a conversion failure would look like a syntax
        // message; the prefix tells the two kinds apart.
        return std::string("domain error: ") + e.what();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    // Reached only when decode returns normally, so the cases below can also check that a text is
    // accepted.
    return "no failure";
}

TEST(IniModel, SyntaxFailuresNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"[a]\nk=1\n[]\n", "l3: ini parsing failed, section is empty"},
        {"[a", "l1: ini parsing failed, section not closed"},
        {"; c\n\n[a] ; x\n", "l3: ini parsing failed, no end of line after section"},
        {"k=1\n[a]\n", "l1: ini parsing failed, field has no section"},
        {"k\n", "l1: ini parsing failed, field has no section"},
        {"\n\n# c\n  \nk=1", "l5: ini parsing failed, field has no section"},
        {"[a]]\n", "l1: ini parsing failed, no end of line after section"},
    };
    // SCOPED_TRACE attaches the case text to any failure, so a wrong message shows which input
    // produced it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(syntaxFailure(c.text), c.message);
    }
}

TEST(IniModel, FieldsStoredBeforeAFailureStay) {
    IniFile file('=', ';');
    EXPECT_THROW(file.decode("[a]\nk=1\n[b\nz=2\n"), std::logic_error);
    EXPECT_EQ(file["a"]["k"].asString(), "1");
    EXPECT_FALSE(file.contains("b"));
}

// Each line of the text checks one rule. "%x=9" and "no separator here" are dropped, "!c=1" is
// stored under the name "!c", and "[ a ]" keeps its blanks in the section name.
TEST(IniModel, CommentsSectionsAndFields) {
    IniFile file = decoded(
        "# top\n"
        "[s]\n"
        "k = 1 ; note\n"
        "  # k2 = 5\n"
        "no separator here\n"
        "%x=9\n"
        "!c=1\n"
        "empty=\n"
        "na;me = 3\n"
        "[ a ]\r\n"
        "k=2\r\n"
        "[s]\n"
        "k=last\n"
        "j=7\n");
    EXPECT_EQ(file["s"]["k"].asString(), "last");  // a repeated key keeps its last value
    EXPECT_EQ(file["s"]["j"].asString(), "7");     // repeated headers merge
    EXPECT_EQ(file["s"][""].asString(), "5");      // an indented marker is no comment line
    EXPECT_EQ(file["s"]["na"].asString(), "3");    // a name is cut at its comment marker
    EXPECT_EQ(file["s"]["empty"].asString(), "");
    EXPECT_EQ(file["s"]["!c"].asString(), "1");
    EXPECT_EQ(file["s"].count("%x"), 0u);
    EXPECT_EQ(file["s"].count("no separator here"), 0u);
    EXPECT_EQ(file[" a "]["k"].asString(), "2");  // CR LF line ends read like LF
    // Section names are not trimmed, so only " a " exists, with its blanks.
    EXPECT_FALSE(file.contains("a"));

    // Comment markers stay in values, so the number does not read.
    IniFile noted = decoded("[s]\nk = 1 ; note\n");
    // The whole value "1 ; note" reaches the integer read and is quoted in full in the
    // domain_error. ADD_FAILURE fires only if no exception is thrown.
    try {
        noted["s"]["k"].asInt();
        ADD_FAILURE() << "1 ; note must not read as a number";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "1 ; note is not a long long");
    }
}

// With ':' as separator and '!' as comment character, "!k:1" is a comment, and encode writes
// fields back with ':'.
TEST(IniModel, ChosenCommentCharacterAndSeparator) {
    IniFile file(':', '!');
    file.decode("[s]\n!k:1\nk:2\nj=3\n");
    EXPECT_EQ(file["s"]["k"].asString(), "2");
    EXPECT_EQ(file["s"].count("j=3"), 0u);  // no ':' in the line: skipped
    EXPECT_EQ(file.encode(), "[s]\nk:2\n");
}

// The domain-error message of one read, or the value it gave as text.
std::string readOf(const std::function<std::string()>& read) {
    // Turns a domain_error into "! " plus its message, so one expected string per case covers both
    // a value and a refusal. Other exceptions are not caught.
    try {
        return read();
    } catch (const std::domain_error& e) {
        return std::string("! ") + e.what();
    }
}

// Integers follow C prefix rules: "0x1F" is hex 31 and "010" is octal 8, while "08" fails because
// 8 is no octal digit. A leading blank is accepted but a trailing one is not. Values that fit in
// long long but not in the target width give a range message. Values past long long itself give
// the "not a long long" message instead.
TEST(IniModel, TypedReadsConvertAndCheckTheirRange) {
    using Read = std::function<std::string(const IniField&)>;
    // The generic lambda turns any returned integer into decimal text. Because std::to_string
    // promotes int8_t and uint8_t to int, asInt8 gives "-128" rather than a character.
    auto n = [](auto v) { return std::to_string(v); };
    const Read asInt = [&](const IniField& f) { return n(f.asInt()); };
    const Read asUInt = [&](const IniField& f) { return n(f.asUInt()); };
    const Read asInt8 = [&](const IniField& f) { return n(f.asInt8()); };
    const Read asUInt8 = [&](const IniField& f) { return n(f.asUInt8()); };
    const Read asInt16 = [&](const IniField& f) { return n(f.asInt16()); };
    const Read asUInt16 = [&](const IniField& f) { return n(f.asUInt16()); };
    const Read asInt32 = [&](const IniField& f) { return n(f.asInt32()); };
    const Read asUInt32 = [&](const IniField& f) { return n(f.asUInt32()); };
    const Read asInt64 = [&](const IniField& f) { return n(f.asInt64()); };
    const Read asUInt64 = [&](const IniField& f) { return n(f.asUInt64()); };
    const Read asBool = [](const IniField& f) { return std::string(f.asBool() ? "true" : "false"); };
    struct Case {
        const char* text;
        const Read* read;
        const char* expected;
    } const cases[] = {
        {"0x1F", &asInt, "31"},
        {"010", &asInt, "8"},
        {"08", &asInt, "! 08 is not a long long"},
        {"", &asInt, "!  is not a long long"},
        {"", &asUInt16, "!  is not a unsigned long long"},
        {"abc", &asInt16, "! abc is not a long long"},
        {"12 ", &asInt, "! 12  is not a long long"},
        {" 12", &asInt, "12"},
        {"2147483647", &asInt, "2147483647"},
        {"2147483648", &asInt, "! field is out of Int range: 2147483648"},
        {"-2147483649", &asInt32, "! field is out of Int32 range: -2147483649"},
        {"4294967295", &asUInt, "4294967295"},
        {"4294967296", &asUInt, "! field is out of UInt range: 4294967296"},
        {"4294967296", &asUInt32, "! field is out of UInt32 range: 4294967296"},
        {"-128", &asInt8, "-128"},
        {"-129", &asInt8, "! field is out of Int8 range: -129"},
        {"128", &asInt8, "! field is out of Int8 range: 128"},
        {"255", &asUInt8, "255"},
        {"256", &asUInt8, "! field is out of UInt8 range: 256"},
        {"300", &asUInt8, "! field is out of UInt8 range: 300"},
        {"-32769", &asInt16, "! field is out of Int16 range: -32769"},
        {"65535", &asUInt16, "65535"},
        {"65536", &asUInt16, "! field is out of UInt16 range: 65536"},
        {"-1", &asUInt16, "! detect negative while parse unsigned"},
        {" -0", &asUInt64, "! detect negative while parse unsigned"},
        {"9223372036854775807", &asInt64, "9223372036854775807"},
        {"9223372036854775808", &asInt64, "! 9223372036854775808 is not a long long"},
        {"18446744073709551615", &asUInt64, "18446744073709551615"},
        {"18446744073709551616", &asUInt64, "! 18446744073709551616 is not a unsigned long long"},
        {"TRUE", &asBool, "true"},
        {"true", &asBool, "true"},
        {"tRuE", &asBool, "true"},
        {"1", &asBool, "true"},
        {"False", &asBool, "false"},
        {"0", &asBool, "false"},
        {"yes", &asBool, "! yes is not a bool"},
        {" true", &asBool, "!  true is not a bool"},
        {"\xe9", &asBool, "! \xe9 is not a bool"},
    };
    // Each IniField is built straight from the case text, so these reads involve no decoding or
    // comment handling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IniField field(c.text);
        EXPECT_EQ(readOf([&] { return (*c.read)(field); }), c.expected);
    }
}

// The message is the same for every refusal: overflow, inf, nan, empty text, trailing characters
// and a decimal comma. A value that is too small to represent is still accepted, as the check
// above shows.
TEST(IniModel, FloatReadsRefuseOverflowAndNonNumbers) {
    EXPECT_FLOAT_EQ(IniField("0.25").asFloat(), 0.25f);
    EXPECT_FLOAT_EQ(IniField("1e-3").asFloat(), 0.001f);
    EXPECT_GE(IniField("1e-50").asFloat(), 0.0f);  // underflow is accepted
    EXPECT_DOUBLE_EQ(IniField("2.5").asDouble(), 2.5);
    struct Case {
        const char* text;
        const char* floatMessage;
        const char* doubleMessage;
    } const cases[] = {
        {"1e40", "1e40 is not a float", nullptr},
        {"1e400", "1e400 is not a float", "1e400 is not a double"},
        {"inf", "inf is not a float", "inf is not a double"},
        {"nan", "nan is not a float", "nan is not a double"},
        {"", " is not a float", " is not a double"},
        {"0.5x", "0.5x is not a float", "0.5x is not a double"},
        {"0,5", "0,5 is not a float", "0,5 is not a double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IniField field(c.text);
        EXPECT_EQ(readOf([&] { return std::to_string(field.asFloat()); }), std::string("! ") + c.floatMessage);
        // A null doubleMessage marks a value that only float refuses: 1e40 overflows float but
        // fits in a double.
        if (c.doubleMessage != nullptr) {
            EXPECT_EQ(readOf([&] { return std::to_string(field.asDouble()); }), std::string("! ") + c.doubleMessage);
        }
    }
}

// uselocale changes the locale for this thread only. GTEST_SKIP ends the test when the host lacks
// the locale.
TEST(IniModel, NumbersReadTheSameUnderADecimalCommaLocale) {
    // A host may switch to a locale that writes decimal commas; parameter files keep their points.
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (comma == static_cast<locale_t>(0)) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    const locale_t previous = uselocale(comma);
    EXPECT_FLOAT_EQ(IniField("0.5").asFloat(), 0.5f);
    EXPECT_THROW(IniField("0,5").asFloat(), std::domain_error);
    IniField written;
    // Assigning a double must write a decimal point even while the thread locale uses commas.
    written = 0.5;
    EXPECT_EQ(written.asString(), "0.5");
    // The previous locale is restored before freelocale. POSIX leaves freeing the locale that is
    // currently in use undefined.
    uselocale(previous);
    freelocale(comma);
}

// All cases write into the same field f in turn. Numbers are formatted with six significant
// digits: 123456789.0 becomes "1.23457e+08" and 0.0000001 becomes "1e-07".
TEST(IniModel, AssignmentFormatsValues) {
    IniField f;
    struct Case {
        std::function<void()> assign;
        const char* text;
    } const cases[] = {
        {[&] { f = -12; }, "-12"},
        {[&] { f = 4000000000u; }, "4000000000"},
        {[&] { f = 0.1f; }, "0.1"},
        {[&] { f = 0.0000001; }, "1e-07"},
        {[&] { f = 123456789.0; }, "1.23457e+08"},
        {[&] { f = true; }, "true"},
        {[&] { f = false; }, "false"},
        {[&] { f = "text"; }, "text"},
        {[&] { f = std::string(" true"); }, " true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.assign();
        EXPECT_EQ(f.asString(), c.text);
    }
    // The last case leaves " true" in f. Case-insensitive matching does not extend to trimming
    // blanks.
    EXPECT_THROW(f.asBool(), std::domain_error);  // " true" assigned directly keeps its blank
}

// Output is sorted by section name and then by key. The empty section [a] is still written, and
// the "; gone" comment is lost.
TEST(IniModel, EncodingSortsSectionsAndFieldsAndDropsComments) {
    IniFile file = decoded("[b]\nz=1\n; gone\na=2\n[a]\n");
    EXPECT_EQ(file.encode(), "[a]\n[b]\na=2\nz=1\n");
    std::ostringstream out;
    file.encode(out);
    // The stream form of encode must produce exactly the same text as the string form.
    EXPECT_EQ(out.str(), file.encode());

    // Copies are deep and keep both characters.
    IniFile copy(file);
    // Writing to a new key or section through operator[] creates it in the copy only.
    copy["b"]["a"] = 5;
    copy["c"]["x"] = "y";
    EXPECT_EQ(file["b"]["a"].asString(), "2");
    EXPECT_FALSE(file.contains("c"));
    IniFile colon(':', '!');
    IniFile colonCopy(colon);
    // A copy-constructed model keeps the separator and comment character of its source.
    EXPECT_EQ(colonCopy.fieldSep(), ':');
    EXPECT_EQ(colonCopy.commentChar(), '!');
}

TEST(IniModel, LoadAndSaveThroughFiles) {
    // The process id in the name keeps test runs going in parallel from sharing one file.
    const std::string path = ::testing::TempDir() + "ini_model_test_" + std::to_string(::getpid()) + ".ini";
    IniFile file = decoded("[s]\nk=1\n");
    file.save(path);
    IniFile loaded(path, '=', ';');
    EXPECT_EQ(loaded.encode(), "[s]\nk=1\n");
    std::ifstream stream(path);
    IniFile fromStream(stream, '=', ';');
    EXPECT_EQ(fromStream["s"]["k"].asInt(), 1);

    // An unopenable file leaves the model empty, silently; saving to one writes nothing.
    loaded.load(path + ".absent");
    EXPECT_EQ(loaded.size(), 0u);
    // Saving into a directory that does not exist must return without throwing.
    file.save("/nonexistent-dir/x.ini");
    std::remove(path.c_str());
}

TEST(IniModel, DecodeReplacesTheContent) {
    IniFile file = decoded("[a]\nk=1\n");
    // Decoding empty text replaces the earlier content, leaving no sections at all.
    file.decode(std::string());
    EXPECT_EQ(file.size(), 0u);
}

TEST(IniModel, HostileTextsComeBackCleanly) {
    const std::string longValue(200000, '7');
    std::string high = "[s\xff]\nk\x80=\xfe\xff\n";
    // The NUL is appended as a char, so it becomes part of the string instead of ending a literal.
    std::string withNul = std::string("[s]\nk=1") + '\0' + "2\nj=3\n";
    IniFile noFinalLineFeed = decoded("[s]\nk=42");
    EXPECT_EQ(noFinalLineFeed["s"]["k"].asInt(), 42);

    // The value is 200000 digits long, and the line after it holds 100000 blanks and is skipped.
    IniFile longLine = decoded("[s]\nk=" + longValue + "\n" + std::string(100000, ' ') + "\n");
    EXPECT_EQ(longLine["s"]["k"].asString(), longValue);
    // 200000 digits overflow every integer width, so the read is refused instead of wrapping.
    EXPECT_THROW(longLine["s"]["k"].asUInt64(), std::domain_error);

    IniFile highBytes = decoded(high);
    EXPECT_EQ(highBytes["s\xff"]["k\x80"].asString(), "\xfe\xff");
    EXPECT_THROW(highBytes["s\xff"]["k\x80"].asBool(), std::domain_error);

    // An embedded NUL is part of the text, so the number it interrupts does not read.
    IniFile nul = decoded(withNul);
    // The explicit length 3 keeps the NUL between '1' and '2' in the expected value.
    EXPECT_EQ(nul["s"]["k"].asString(), std::string("1\0" "2", 3));
    EXPECT_THROW(nul["s"]["k"].asInt(), std::domain_error);
    EXPECT_EQ(nul["s"]["j"].asInt(), 3);

    // A section named by a single NUL byte decodes without failure.
    EXPECT_EQ(syntaxFailure(std::string("[\0]\n", 4)), "no failure");
    EXPECT_EQ(syntaxFailure(std::string(300000, '[')), "l1: ini parsing failed, section not closed");
}

// Both checks return 0 when the section or field is found and -1 otherwise, writing a message into
// the caller's buffer.
TEST(IniModel, PresenceChecksWriteTheirMessagesWithinTheBuffer) {
    IniFile file = decoded("[full]\nk=1\n");
    char message[128];
    EXPECT_EQ(check_de_section(file, "full", message, sizeof message), 0);
    EXPECT_EQ(check_de_field(file, "full", "k", message, sizeof message), 0);

    EXPECT_EQ(check_de_section(file, "rotParams", message, sizeof message), -1);
    EXPECT_STREQ(message, "rotParams section not found!");
    EXPECT_TRUE(file.contains("rotParams"));  // the lookup inserted it, empty
    EXPECT_EQ(check_de_section(file, "rotParams", message, sizeof message), -1);

    EXPECT_EQ(check_de_field(file, "globalParams", "gap", message, sizeof message), -1);
    EXPECT_STREQ(message, "Field gap not found in section globalParams");
    EXPECT_FALSE(file.contains("globalParams"));  // the field check works on its own copy

    // A small buffer gets the start of the message, always NUL-terminated, and nothing past its end.
    char small[12];
    std::memset(small, 'x', sizeof small);
    // With size 8, "Field g" fills seven bytes and the NUL the eighth. small[8] keeps its 'x',
    // which shows nothing is written past the given size.
    EXPECT_EQ(check_de_field(file, "globalParams", "gap", small, 8), -1);
    EXPECT_STREQ(small, "Field g");
    EXPECT_EQ(small[8], 'x');
    // A null buffer of size 0 still gives -1 without any write.
    EXPECT_EQ(check_de_section(file, "none", nullptr, 0), -1);
    // A null section or field name is refused with -1.
    EXPECT_EQ(check_de_section(file, nullptr, message, sizeof message), -1);
    EXPECT_EQ(check_de_field(file, "full", nullptr, message, sizeof message), -1);
}

}  // namespace
