// The exported configuration value helpers, with the worked values of their contract.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "framepipe/framepipe.h"

namespace {

// Only the space character is trimmed: tabs survive at both ends, and all-space or empty text
// becomes empty.
TEST(ConfigValueText, ClearHeadAndTailSpaceRemovesOnlySpaces) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\ta\t ", "\ta\t"}, {"x", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clearHeadAndTailSpace(c.text), c.expected);
    }
}

// Only A to Z fold. '@' and '[' sit next to the capitals in ASCII and stay as they are, and bytes
// above 127 pass through unchanged.
TEST(ConfigValueText, ToLowerFoldsOnlyAsciiCapitals) {
    EXPECT_EQ(toLower("MiXeD 123_Z@["), "mixed 123_z@[");
    EXPECT_EQ(toLower("\xC3\x9C"), "\xC3\x9C");
}

TEST(ConfigValueText, Cvt2Int) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // value starts at -5 so an untouched output shows. Empty, all-space and "x" fail without
    // writing it, "abc" succeeds as 0, text after the digits is ignored ("12ab" gives 12), and
    // values beyond int saturate at INT_MAX.
    const Case cases[] = {
        {"7", true, 7},     {"x", false, -5},   {"abc", true, 0}, {"  42  ", true, 42},           {"", false, -5},
        {"   ", false, -5}, {"12ab", true, 12}, {"-3", true, -3}, {"99999999999", true, INT_MAX},  // beyond int:
                                                                                                   // saturates instead
                                                                                                   // of overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -5;
        EXPECT_EQ(cvt2Int(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ConfigValueText, Cvt2FloatAndCvt2Double) {
    struct Case {
        const char* text;
        bool ok;
        double value;  // stored even when the text is refused, once a number was read
    };
    // Spaces around the number are accepted. Other trailing text fails but still stores the number
    // read ("1.5x" stores 1.5), and exponent notation is read ("1e3" gives 1000).
    const Case cases[] = {
        {"1.5  ", true, 1.5}, {"1.5x", false, 1.5},  {"", false, -1.0},     {"  ", false, 0.0},
        {"abc", false, 0.0},  {" 2.25", true, 2.25}, {"1e3", true, 1000.0}, {"-0.5", true, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float f = -1.0f;
        double d = -1.0;
        EXPECT_EQ(cvt2Float(c.text, f), c.ok);
        EXPECT_EQ(cvt2Double(c.text, d), c.ok);
        EXPECT_EQ(f, static_cast<float>(c.value));
        EXPECT_EQ(d, c.value);
    }
}

TEST(ConfigValueText, Cvt2Boolean) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Accepts true or false in any letter case, or exactly 0 or 1, after trimming spaces. Anything
    // else fails, including "2" and "10".
    const Case cases[] = {
        {"TRUE", true, true}, {" 1 ", true, true},   {"false", true, false}, {"0", true, false},   {"1", true, true},
        {"", false, false},   {"yes", false, false}, {"2", false, false},    {"10", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool value = false;
        EXPECT_EQ(cvt2Boolean(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

// Parsing and printing use '.' as the decimal mark whatever the locale. Printing follows %g, so
// 1000000.0 prints as "1e+06".
TEST(ConfigValueText, NumbersUseThePointAsDecimalMark) {
    char* end = nullptr;
    const char* text = "3.25rest";
    EXPECT_EQ(strtod_clocale(text, &end), 3.25);
    EXPECT_STREQ(end, "rest");
    EXPECT_EQ(strtof_clocale("0.5", nullptr), 0.5f);

    EXPECT_EQ(double_to_string_clocale(2.5), "2.5");
    EXPECT_EQ(double_to_string_clocale(1000000.0), "1e+06");
    EXPECT_EQ(double_to_string_clocale(0.01), "0.01");
    EXPECT_EQ(float_to_string_clocale(0.1f), "0.1");
    EXPECT_EQ(float_to_string_clocale(270.0f), "270");
}

}  // namespace
