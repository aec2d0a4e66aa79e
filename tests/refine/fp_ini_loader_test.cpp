// The false-positive INI loader through librefine's exports: a file whose every key has a distinct value
// lands at the record's published offsets; missing files, sections and keys say so; conversion and range
// failures fail silently; number lists of every shape; hostile texts return cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "refine/engines/fp_ini_loader.h"

namespace {

using Section = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

// Comma-separated counts from first: list(101, 3) gives 101, 102, 103, and list(101, 20) fills a
// 20-entry list with 101..120.
std::string list(int first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(first + i);
    return text;
}

// Every key with a value no other key has.
std::vector<Section> fixture() {
    // gap is written in hexadecimal and must read as 501. The flags are written as true, TRUE,
    // True and 1, and each must store 1.
    return {
        {"rotParams", {{"clock_rot_90_times", "3"}, {"is_rot_enable", "1"}}},
        {"globalParams",
         {{"width", "640"}, {"height", "400"}, {"new_val", "7"}, {"max_size", "81"}, {"gap", "0x1F5"},
          {"array", list(101, 20)}}},
        {"edgeBleedFilterParams",
         {{"bleed_num", "41"}, {"border_num", "2"}, {"max_depth", "10001"}, {"min_x_ratio", "0.011"},
          {"min_y_ratio", "0.013"}, {"max_x_ratio", "0.912"}, {"max_y_ratio", "0.614"}, {"couple_ratio", "0.975"},
          {"is_edgeBleedFilter_enable", "true"}}},
        {"textureSparsityFilterParams",
         {{"max_size", "1001"}, {"max_depth", "6001"}, {"min_x_ratio", "0.021"}, {"max_x_ratio", "0.922"},
          {"min_y_ratio", "0.023"}, {"max_y_ratio", "0.624"}, {"max_x_ratio_extra", "0.151"},
          {"max_w_ratio", "0.301"}, {"max_h_ratio", "0.302"}, {"size_ratio_0", "0.121"}, {"size_ratio_1", "0.241"},
          {"size_ratio_2", "0.481"}, {"size_ratio_3", "0.721"}, {"ratio_0", "0.11"}, {"ratio_1", "0.31"},
          {"ratio_2", "0.51"}, {"ratio_3", "0.751"}, {"non_ratio_0", "0.991"}, {"non_ratio_1", "0.992"},
          {"non_ratio_2", "0.993"}, {"non_ratio_3", "0.921"}, {"is_textureSparsityFilter_enable", "TRUE"}}},
        {"patternAmbiguityFilterParams",
         {{"max_size", "3001"}, {"max_depth", "4001"}, {"max_bg_depth", "15001"}, {"cont_ratio", "0.152"},
          {"search_ratio", "0.251"}, {"min_x_ratio", "0.031"}, {"max_x_ratio", "0.932"}, {"min_y_ratio", "0.033"},
          {"max_y_ratio", "0.634"}, {"is_patternAmbiguityFilter_enable", "1"}, {"score_array", list(51, 20)}}},
        {"groundBelowFilterParams",
         {{"max_size", "626"}, {"min_y_ratio", "0.501"}, {"fx", "415.5"}, {"fy", "416.5"}, {"cx", "424.5"},
          {"cy", "240.5"}, {"coef_a", "0.001"}, {"coef_b", "-0.9961"}, {"coef_c", "-0.0871"}, {"coef_d", "259.5"},
          {"is_groundBelowFilter_enable", "1"}}},
        {"boxSelectedFilterParams",
         {{"max_size", "501"}, {"min_x_ratio", "0.002"}, {"max_x_ratio", "0.102"}, {"min_y_ratio", "0.402"},
          {"max_y_ratio", "0.998"}, {"is_boxSelectedFilter_enable", "True"}}},
    };
}

std::string text(const std::vector<Section>& sections) {
    // Opens with a ';' comment line, ends section headers with \r\n but keys with \n, and leaves a
    // blank line after each section. Every load therefore also goes through comments, mixed line
    // endings and empty lines.
    std::string out = "; false-positive parameters\n";
    for (const Section& s : sections) {
        out += "[" + s.first + "]\r\n";
        for (const auto& kv : s.second) out += kv.first + " = " + kv.second + "\n";
        out += "\n";
    }
    return out;
}

// Replaces the value of every matching key in the named section. An absent section or key leaves
// the sections unchanged.
void set(std::vector<Section>& sections, const std::string& section, const std::string& key,
         const std::string& value) {
    for (Section& s : sections) {
        if (s.first != section) continue;
        for (auto& kv : s.second) {
            if (kv.first == key) kv.second = value;
        }
    }
}

// Removes the key from the named section, so the generated text no longer mentions it.
void drop(std::vector<Section>& sections, const std::string& section, const std::string& key) {
    for (Section& s : sections) {
        if (s.first != section) continue;
        for (size_t i = 0; i < s.second.size(); ++i) {
            if (s.second[i].first == key) s.second.erase(s.second.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

class FpIniLoader : public ::testing::Test {
protected:
    // One file per test and process: ctest runs the tests of this suite side by side.
    std::string path = ::testing::TempDir() + "fp_ini_loader_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(::getpid()) + ".ini";
    // out and err hold what the last load printed.
    std::string out, err;

    void TearDown() override { std::remove(path.c_str()); }

    int loadText(const std::string& content, FalsePositiveFilterParams& record) {
        // Binary mode writes the text byte for byte, including \r\n and NUL characters.
        std::ofstream(path, std::ios::binary) << content;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = load_fp_filter_params(path.c_str(), &record);
        // Flushes C stdio so output the loader buffered reaches the captured stream before capture
        // ends.
        std::fflush(stdout);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return rc;
    }
};

FalsePositiveFilterParams filled(uint8_t byte) {
    FalsePositiveFilterParams r;
    // Every byte of the record is set to byte, so a field the loader never wrote shows that
    // pattern: with 0xEE, a uint16_t reads 0xEEEE.
    std::memset(&r, byte, sizeof r);
    return r;
}

template <class T>
T at(const FalsePositiveFilterParams& r, size_t offset) {
    T v;
    // Reads through memcpy because many offsets are odd, such as 53 or 59.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

TEST_F(FpIniLoader, EveryKeyLandsAtItsOffset) {
    FalsePositiveFilterParams r = filled(0xEE);
    ASSERT_EQ(loadText(text(fixture()), r), 0) << err;
    // A clean load prints nothing to either stream.
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    struct U16 {
        size_t offset;
        uint16_t value;
    } const u16[] = {{0, 640},    {2, 400},    {4, 7},     {6, 81},     {8, 501},   {53, 41},  {55, 2},
                     {57, 10001}, {80, 1001},  {82, 6001}, {161, 3001}, {163, 4001}, {165, 15001},
                     {232, 626},  {271, 501}};
    // The offsets show a record with no padding. The edge-bleed 16-bit fields at 53, 55 and 57 are
    // followed directly by floats at 59 through 75, and each 20-entry list takes 40 bytes, at
    // 10..49 and 191..230.
    for (const U16& f : u16) EXPECT_EQ(at<uint16_t>(r, f.offset), f.value) << "offset " << f.offset;
    struct U8 {
        size_t offset;
        uint8_t value;
    } const u8[] = {{50, 1}, {51, 3}, {52, 1}, {79, 1}, {160, 1}, {231, 1}, {270, 1}};
    for (const U8& f : u8) EXPECT_EQ(at<uint8_t>(r, f.offset), f.value) << "offset " << f.offset;
    struct F32 {
        size_t offset;
        float value;
    } const f32[] = {
        {59, 0.011f},   {63, 0.912f},   {67, 0.013f},   {71, 0.614f},    {75, 0.975f},   {84, 0.021f},
        {88, 0.922f},   {92, 0.023f},   {96, 0.624f},   {100, 0.151f},   {104, 0.301f},  {108, 0.302f},
        {112, 0.121f},  {116, 0.241f},  {120, 0.481f},  {124, 0.721f},   {128, 0.11f},   {132, 0.31f},
        {136, 0.51f},   {140, 0.751f},  {144, 0.991f},  {148, 0.992f},   {152, 0.993f},  {156, 0.921f},
        {167, 0.031f},  {171, 0.932f},  {175, 0.033f},  {179, 0.634f},   {183, 0.152f},  {187, 0.251f},
        {234, 0.501f},  {238, 415.5f},  {242, 416.5f},  {246, 424.5f},   {250, 240.5f},  {254, 0.001f},
        {258, -0.9961f}, {262, -0.0871f}, {266, 259.5f}, {273, 0.002f},  {277, 0.102f},  {281, 0.402f},
        {285, 0.998f},
    };
    // An exact comparison, so each parsed value must round to the same float as the literal.
    for (const F32& f : f32) EXPECT_EQ(at<float>(r, f.offset), f.value) << "offset " << f.offset;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(at<uint16_t>(r, 10 + 2 * i), 101 + i);
        EXPECT_EQ(at<uint16_t>(r, 191 + 2 * i), 51 + i);
    }
}

TEST_F(FpIniLoader, MissingFilesSectionsAndKeysSaySo) {
    FalsePositiveFilterParams r = filled(0);
    const std::string absent = ::testing::TempDir() + "no-such-dir/x.ini";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_fp_filter_params(absent.c_str(), &r), -1);
    // The message names the path exactly as given, on stderr.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot open file " + absent + "\n");

    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    std::vector<Section> noGap = fixture();
    drop(noGap, "globalParams", "gap");
    std::vector<Section> emptyRot = fixture();
    // A section header with no keys is reported as not found.
    emptyRot[0].second.clear();
    std::vector<Section> noBox = fixture();
    noBox.pop_back();
    std::vector<Section> noEnable = fixture();
    drop(noEnable, "groundBelowFilterParams", "is_groundBelowFilter_enable");
    const Case cases[] = {
        {"empty section", text(emptyRot), "rotParams section not found!\n"},
        {"missing gap", text(noGap), "Field gap not found in section globalParams\n"},
        {"missing last section", text(noBox), "boxSelectedFilterParams section not found!\n"},
        {"missing flag", text(noEnable), "Field is_groundBelowFilter_enable not found in section groundBelowFilterParams\n"},
        {"empty file", "", "rotParams section not found!\n"},
    };
    // An empty file is reported at rotParams, so that section is looked up first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadText(c.content, r), -1);
        EXPECT_EQ(err, c.message);
    }
    // A null path or a null record is refused; no message is checked for either.
    EXPECT_EQ(load_fp_filter_params(nullptr, &r), -1);
    EXPECT_EQ(load_fp_filter_params(path.c_str(), nullptr), -1);
}

TEST_F(FpIniLoader, ValuesThatDoNotReadFailSilently) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } const cases[] = {
        {"globalParams", "width", "848 ; comment"},
        {"rotParams", "clock_rot_90_times", "300"},
        {"globalParams", "new_val", "65536"},
        {"globalParams", "max_size", "-1"},
        {"globalParams", "gap", "08"},
        {"edgeBleedFilterParams", "couple_ratio", "1e40"},
        {"edgeBleedFilterParams", "is_edgeBleedFilter_enable", "yes"},
        {"boxSelectedFilterParams", "max_x_ratio", "nan"},
    };
    // Trailing text after a number, 300 for an 8-bit field, 65536 for a 16-bit field, a negative
    // size, 08 (while 0x1F5 reads as hex), 1e40 past the float range, an unlisted boolean word and
    // nan each make the load return -1 with nothing printed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<Section> s = fixture();
        set(s, c.section, c.key, c.value);
        FalsePositiveFilterParams r = filled(0);
        EXPECT_EQ(loadText(text(s), r), -1);
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, "");
    }
    // Fields read before the failure stay written.
    std::vector<Section> s = fixture();
    set(s, "boxSelectedFilterParams", "max_x_ratio", "x");
    FalsePositiveFilterParams r = filled(0);
    EXPECT_EQ(loadText(text(s), r), -1);
    EXPECT_EQ(at<uint16_t>(r, 0), 640);
    EXPECT_EQ(at<uint16_t>(r, 271), 501);
    // The failing field at offset 277 keeps the 0 it was filled with. Width at 0 and the box
    // section's max_size at 271 were already stored.
    EXPECT_EQ(at<float>(r, 277), 0.0f);
}

TEST_F(FpIniLoader, NumberListsOfEveryShape) {
    struct Case {
        const char* name;
        std::string value;
        std::vector<uint16_t> stored;  // empty: the previous 20 entries stay
        const char* printed;
    };
    const std::string warning3 = "Warning: Only 3 values provided, expected 20. Remaining set to 0.\n";
    const std::string warning1 = "Warning: Only 1 values provided, expected 20. Remaining set to 0.\n";
    const std::string warning2 = "Warning: Only 2 values provided, expected 20. Remaining set to 0.\n";
    const std::string lutError = "Error: Failed to parse LUT values. Using default values.\n";
    // Spaces around numbers are skipped. Reading stops at a negative number, an empty item or the
    // end; if fewer than 20 numbers were read, the rest become 0 with a warning on stdout. More
    // than 20 keep the first 20 silently. No number at all, or a first number beyond 16 bits,
    // prints the error and keeps the old entries.
    const Case cases[] = {
        {"three", "1, 2,3", {1, 2, 3}, warning3.c_str()},
        {"no number", "abc", {}, lutError.c_str()},
        {"negative stops", "5,-1,7", {5}, warning1.c_str()},
        {"empty item stops", "1,,2", {1}, warning1.c_str()},
        {"trailing comma", "1,2,", {1, 2}, warning2.c_str()},
        {"beyond 16 bits", "70000,1", {}, lutError.c_str()},
        {"25 numbers", list(1, 25), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, ""},
        {"empty", "", {}, lutError.c_str()},
        {"high bytes", "\xe9\xff", {}, lutError.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Section> s = fixture();
        set(s, "globalParams", "array", c.value);
        FalsePositiveFilterParams r = filled(0x11);
        // A list problem never fails the load; it only prints.
        ASSERT_EQ(loadText(text(s), r), 0) << err;
        EXPECT_EQ(out, c.printed);
        for (int i = 0; i < 20; ++i) {
            const uint16_t expected =
                c.stored.empty() ? 0x1111 : (i < static_cast<int>(c.stored.size()) ? c.stored[i] : 0);
            EXPECT_EQ(at<uint16_t>(r, 10 + 2 * i), expected) << i;
        }
    }
    // A missing list key reads as empty text.
    std::vector<Section> s = fixture();
    drop(s, "patternAmbiguityFilterParams", "score_array");
    FalsePositiveFilterParams r = filled(0x22);
    ASSERT_EQ(loadText(text(s), r), 0);
    EXPECT_EQ(out, lutError);
    // score_array at 191..230 keeps 0x2222 from filled(0x22).
    EXPECT_EQ(at<uint16_t>(r, 191), 0x2222);
}

TEST(FpIniList, ParsesAtMostTheLimit) {
    uint16_t out[4] = {9, 9, 9, 9};
    // Null text, null output, a limit of 0 and empty text each yield 0.
    EXPECT_EQ(ParseIntArrayToFixedArray(nullptr, out, 4), 0);
    EXPECT_EQ(ParseIntArrayToFixedArray("1", nullptr, 4), 0);
    EXPECT_EQ(ParseIntArrayToFixedArray("1", out, 0), 0);
    EXPECT_EQ(ParseIntArrayToFixedArray("", out, 4), 0);
    // Returns the count stored. Surrounding spaces are skipped and 65535 is accepted; with a limit
    // of 3, the fourth and fifth numbers are never stored.
    EXPECT_EQ(ParseIntArrayToFixedArray("  7 ,  8 , 65535, 4, 5", out, 3), 3);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 65535);
    EXPECT_EQ(out[3], 9);  // the limit is never passed
    // A space does not separate items: 12 13 yields one number.
    EXPECT_EQ(ParseIntArrayToFixedArray("12 13", out, 4), 1);
    // A lone minus sign and a number far past 16 bits yield nothing.
    EXPECT_EQ(ParseIntArrayToFixedArray("-", out, 4), 0);
    EXPECT_EQ(ParseIntArrayToFixedArray("99999999999999999999999", out, 4), 0);
}

TEST_F(FpIniLoader, HostileFilesReturnCleanly) {
    const std::string good = text(fixture());
    std::string withNul = good;
    // Puts a NUL byte just before the first gap in the text, so the key no longer reads as gap.
    withNul.insert(withNul.find("gap"), std::string("\0", 1));
    const std::string cases[] = {
        good.substr(0, good.size() - 2),                   // no final line feed
        good + "[x]\nk=" + std::string(1 << 20, 'v') + "\n",  // a very long line
        "[rotParams\xff]\n\xfe=\x80\n" + good,
        withNul,
        std::string(1 << 16, '['),
        "k=1\n" + good,
    };
    // Results in case order: a missing final line feed, a 1 MiB line in an extra section and high
    // bytes in a section ahead of the good text still load. The NUL before gap, 65536 '['
    // characters and a key ahead of any section fail.
    const int expected[] = {0, 0, 0, -1, -1, -1};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        SCOPED_TRACE(i);
        FalsePositiveFilterParams r = filled(0);
        EXPECT_EQ(loadText(cases[i], r), expected[i]);
    }
}

}  // namespace
