// FalsePositiveFilter's configuration texts, built into the test (they are internal to librefine): each
// schema row lands in its record field at the published offset, reset restores exactly the fields it
// lists, and the key parameters print under their labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "refine/engines/fp_filter_params.h"
#include "refine/filters/false_positive_config.h"

namespace {

using namespace refine;

// Reads a T from the record's raw bytes at a byte offset through memcpy, so a field at an odd
// offset in the packed record is read without forming a misaligned pointer.
template <class T>
T at(const FalsePositiveFilterParams& r, size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

// Rows 0, 6 and 13 are the three enable flags, row 5 is the 16-bit bleed length, rows 11, 12, 18
// and 19 are 16-bit limits, and row 23 is the score that fills the 20-entry score table; the rest
// are floats.
TEST(FalsePositiveConfig, EveryRowLandsAtItsOffset) {
    // Distinct values per row; the bool rows 1, the score row into all 20 score entries.
    const char* argv[kFpRowCount] = {"1",    "0.11", "0.12", "0.13", "0.14", "41",   "1",    "0.21",
                                     "0.22", "0.23", "0.24", "6001", "1001", "1",    "0.31", "0.32",
                                     "0.33", "0.34", "4001", "3001", "0.41", "0.42", "0.43", "51"};
    FpRowValues values;
    ASSERT_EQ(readFpRows(argv, values), nullptr);
    FalsePositiveFilterParams r;
    // Every byte starts as the 0xEE sentinel, so any byte that storeFpRows does not write still
    // reads 0xEE for the count below.
    std::memset(&r, 0xEE, sizeof r);
    storeFpRows(values, r);
    const struct {
        size_t offset;
        float value;
    } floats[] = {{59, 0.11f}, {63, 0.12f}, {67, 0.13f}, {71, 0.14f}, {84, 0.21f}, {88, 0.22f},
                  {92, 0.23f}, {96, 0.24f}, {167, 0.31f}, {171, 0.32f}, {175, 0.33f}, {179, 0.34f},
                  {104, 0.41f}, {108, 0.42f}, {183, 0.43f}};
    for (const auto& f : floats) EXPECT_EQ(at<float>(r, f.offset), f.value) << f.offset;
    const struct {
        size_t offset;
        uint16_t value;
    } words[] = {{53, 41}, {82, 6001}, {80, 1001}, {163, 4001}, {161, 3001}};
    for (const auto& w : words) EXPECT_EQ(at<uint16_t>(r, w.offset), w.value) << w.offset;
    // The three enable bytes sit at 52, 79 and 160, each directly before its rule's other fields.
    for (size_t flag : {52, 79, 160}) EXPECT_EQ(at<uint8_t>(r, flag), 1) << flag;
    // The single score row is copied into 20 consecutive uint16 entries, bytes 191 through 230.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(at<uint16_t>(r, 191 + 2 * i), 51);
    // Nothing else was written.
    size_t untouched = 0;
    for (size_t i = 0; i < sizeof r; ++i) untouched += reinterpret_cast<const uint8_t*>(&r)[i] == 0xEE;
    // Written bytes: 15 floats of 4, 5 words of 2, 3 flag bytes and 40 score bytes, 113 in all;
    // every other byte must still be 0xEE.
    EXPECT_EQ(untouched, sizeof r - (15 * 4 + 5 * 2 + 3 + 40));
}

TEST(FalsePositiveConfig, RowsAreReadInTheCLocaleAndCheckedInOrder) {
    std::vector<std::string> rows = {"0", "0.0", "1.0", "0.0", "0.6", "40", "0", "0.0", "1.0", "0.0", "0.6", "6000",
                                     "1000", "0", "0.0", "1.0", "0.0", "0.6", "4000", "3000", "0.3", "0.3", "0.15",
                                     "50"};
    auto read = [&](FpRowValues& v) {
        std::vector<const char*> argv;
        for (const std::string& r : rows) argv.push_back(r.c_str());
        return readFpRows(argv.data(), v);
    };
    FpRowValues v;
    // The schema defaults all pass, so each later failure comes from the one row that was changed.
    EXPECT_EQ(read(v), nullptr);
    rows[3] = "2";
    rows[10] = "abc";
    EXPECT_STREQ(read(v), "fpebfROIMinYRatio");  // the earlier row's range fails before the later text
    // With row 3 back in range, the "abc" in row 10 reaches the float conversion, which throws
    // instead of returning a row name.
    rows[3] = "0";
    EXPECT_THROW(read(v), std::invalid_argument);
    // "nan" converts, but no comparison with the range bounds holds for it, so it is refused by
    // name like any out-of-range value.
    rows[10] = "nan";
    EXPECT_STREQ(read(v), "fptsfROIMaxYRatio");
    rows[10] = "0.6";
    // Eleven digits do not fit in an int, so the integer conversion of row 5 throws
    // std::out_of_range.
    rows[5] = "99999999999";
    EXPECT_THROW(read(v), std::out_of_range);
    EXPECT_THROW(readFpRows(nullptr, v), std::invalid_argument);
}

TEST(FalsePositiveConfig, ResetRestoresItsFieldsOnly) {
    FalsePositiveFilterParams r;
    // Every byte starts at 0x5A, so each byte can be classed as restored from the defaults, zeroed
    // or left as it was.
    std::memset(&r, 0x5A, sizeof r);
    const FalsePositiveFilterParams before = r;
    resetFpAnchor(r);
    const FalsePositiveFilterParams d = defaultFpFilterParams();
    const struct {
        size_t offset, size;
    } restored[] = {{52, 3}, {59, 16}, {79, 5}, {84, 16}, {104, 8}, {160, 5}, {167, 16}, {183, 4}};
    std::vector<bool> expectRestored(sizeof r, false);
    for (const auto& span : restored) {
        for (size_t i = span.offset; i < span.offset + span.size; ++i) expectRestored[i] = true;
    }
    const auto* got = reinterpret_cast<const uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        // The 20 score entries are expected to be zero after reset, not copied from the defaults.
        if (i >= 191 && i < 231) {
            EXPECT_EQ(got[i], 0) << "score byte " << i;
        } else if (expectRestored[i]) {
            EXPECT_EQ(got[i], reinterpret_cast<const uint8_t*>(&d)[i]) << "byte " << i;
        } else {
            EXPECT_EQ(got[i], reinterpret_cast<const uint8_t*>(&before)[i]) << "byte " << i;
        }
    }
    // Packed fields are read by value: a reference to one may be misaligned.
    EXPECT_EQ(at<uint16_t>(r, 53), 40);    // bleed_num
    EXPECT_EQ(at<uint16_t>(r, 82), 6000);  // texture max_depth
    EXPECT_EQ(at<uint16_t>(r, 161), 3000); // pattern max_size
}

TEST(FalsePositiveConfig, PrintsTheKeyParametersUnderTheirLabels) {
    FalsePositiveFilterParams r = defaultFpFilterParams();
    r.textureSparsityFilterParams.is_textureSparsityFilter_enable = 1;
    r.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 2;  // not 1: off
    ::testing::internal::CaptureStdout();
    printFpKeyParams(r);
    std::fflush(stdout);
    // Each label is padded to one column, wide enough for the longest label plus a space; edge
    // bleed prints its default 0 and pattern ambiguity prints 0 for its flag of 2.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "fpEdgeBleedFilterEnable:        0\n"
              "fpebfMinBleedLength:            40\n"
              "fpTextureSparsityFilterEnable:  1\n"
              "fptsfMaxNoiseLevel:             6000\n"
              "fptsfMaxSpeckleSize:            1000\n"
              "fpPatternAmbiguityFilterEnable: 0\n"
              "fppafMaxNoiseLevel:             4000\n"
              "fppafMaxSpeckleSize:            3000\n");
}

}  // namespace
