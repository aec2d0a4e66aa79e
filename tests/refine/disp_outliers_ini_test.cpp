// The disparity-outlier parameter files through librefine's exports: the loader's own layout with its
// messages and warnings, hostile texts refused without harm, the writer's exact text, and written files
// that load back into an equal record.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "refine/engines/disp_outliers_ini.h"
#include "support/disp_outliers_scenes.h"
#include "support/refine_exports.h"
#include "tools/scratch_dir.h"

namespace {

using namespace tqtest;
using Params = DispOutliersFilterParams;

// Both exports are looked up from librefine. Each test's SetUp stops the test when either is null,
// so the tests below call them without checking.
const auto load = TQ_REFINE_EXPORT(load_do_filter_params);
const auto write = TQ_REFINE_EXPORT(writeConfigAsIni);

// Reads the file in binary mode, so the writer's exact bytes, line ends included, are what the
// tests compare.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode writes the text byte for byte, so the CR characters of a test text reach the loader.
// The temporary stream is closed at the end of the statement, so the file is complete before the
// load opens it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a load printed on standard error, and its result.
struct Loaded {
    // What the load returned: 0 when it accepted the file, -1 when it refused it, as the cases
    // below expect.
    int result;
    // Everything the load wrote to standard error, kept whole so that warnings and their exact
    // wording can be compared.
    std::string messages;
};

class DispOutliersIni : public ::testing::Test {
protected:
    // Both exports must resolve. Without them every test would call through a null pointer.
    void SetUp() override { ASSERT_TRUE(load != nullptr && write != nullptr) << "librefine.so or its INI exports"; }

    // Each call overwrites the same params.ini in the scratch directory and captures standard
    // error around the load only. The record is loaded into as the caller hands it, with no reset,
    // so lists already in it are kept and appended to.
    Loaded loadText(const std::string& text, Params& record) {
        const std::string path = dir / "params.ini";
        writeFile(path, text);
        testing::internal::CaptureStderr();
        const int result = load(path.c_str(), record);
        return {result, testing::internal::GetCapturedStderr()};
    }

    // Scratch directory of this fixture. `dir / name` gives a path string used for both loading
    // and writing.
    ScratchDir dir;
};

// Every key of the loader's layout; values unlike the defaults.
const char* const kLoaderFile =
    "; disparity outliers of a 640 x 400 stream\n"
    "[speckleFilterParams]\n"
    "img_width = 640\n"
    "img_height = 400\n"
    "new_val = 7\n"
    "max_speckle_size = 200\n"
    "max_diff = 0x10\n"
    "[dubiousJudgeParams]\n"
    "max_pixel_count = 14400\n"
    "min_disp_mean = 900.5\n"
    "max_y_ratio = 0.75\n"
    "max_w_ratio = 0.3\n"
    "max_h_ratio = 0.25\n"
    "max_disp_contrast = 1.5\n"
    "roi_count = 2\n"
    "roi_coord1 = 0.5,0.5,1,1\n"
    "roi_coord2 = 0, 0.1, 0.2, 0.3\n"
    "[isolateJudgeParams]\n"
    "isolate_neighbor_dist = 100\n"
    "isolate_direction_num = 3\n"
    "isolate_neighbor_dist_second = 70\n"
    "isolate_diff_max = 25\n"
    "isolate_diff_num = 2\n"
    "isolate_diff_interval1 = 440,1500\n"
    "isolate_diff_interval2 = 150, 370\n"
    "[nearDubiousJudgeParams]\n"
    "max_pixel_count = 2000\n"
    "max_disp_contrast = 1.25\n"
    "nearnoise_interval = 1564,1971\n"
    "roi_count = 1\n"
    "max_pixel_count_big_noise = 3600\n"
    "roi_count_big_noise = 1\n"
    "roi_coord1 = 0,0,0.5,0.5\n"
    "roi_coord1_big_noise = 0.25,0,0.4,0.3\n"
    "[nearIsolateJudgeParams]\n"
    "isolate_neighbor_dist = 90\n"
    "isolate_direction_num = 4\n"
    "isolate_neighbor_dist_second = 60\n"
    "isolate_diff_max = 20\n"
    "isolate_diff_num = 1\n"
    "isolate_diff_interval1 = 320,720\n";

// The record kLoaderFile must load into. The braces follow member order, not the file's key order:
// for instance the isolate parameters start with the interval count and list, then dist, direction
// count, second dist and diff max. The hexadecimal max_diff 0x10 appears here as 16.
Params loaderFileRecord() {
    Params p{};
    p.spec_params = {640, 400, 7, 200, 16};
    p.dub_far_params = {14400, 900.5f, 0.75f, 0.3f, 0.25f, 1.5f, 2, {{0.5f, 0.5f, 1, 1}, {0, 0.1f, 0.2f, 0.3f}}};
    p.iso_far_params = {2, {{440, 1500}, {150, 370}}, 100, 3, 70, 25};
    p.dub_near_params = {2000, 1.25f, {1564, 1971}, 1, {{0, 0, 0.5f, 0.5f}}, 3600, 1, {{0.25f, 0, 0.4f, 0.3f}}};
    p.iso_near_params = {1, {{320, 720}}, 90, 4, 60, 20};
    return p;
}

// The loader's file with one line replaced (or removed, with an empty replacement).
std::string loaderFileWith(const std::string& line, const std::string& replacement) {
    // A copy of the loader file, so the constant itself is never changed.
    std::string text = kLoaderFile;
    // The match includes the newline, so only a whole line matches. Only the first occurrence is
    // replaced: "roi_count = 2" occurs only in dubiousJudgeParams, while the near section's
    // "roi_count = 1" is left alone.
    const size_t at = text.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    // An empty replacement also drops the newline, removing the line entirely. A line that is not
    // found fails the test and leaves the text unchanged.
    if (at != std::string::npos) text.replace(at, line.size() + 1, replacement.empty() ? "" : replacement + "\n");
    return text;
}

TEST_F(DispOutliersIni, LoadsItsOwnLayout) {
    Params record{};
    const Loaded out = loadText(kLoaderFile, record);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages, "");
    // A first load into an empty record gives exactly the loader file's record.
    EXPECT_TRUE(record == loaderFileRecord());
    // Lists are appended to, so a second load doubles them.
    EXPECT_EQ(loadText(kLoaderFile, record).result, 0);
    // The far ROIs go from 2 to 4, the far intervals from 2 to 4, and the big-noise ROIs from 1 to
    // 2. The counts read from the file do not limit how much the lists grow.
    EXPECT_EQ(record.dub_far_params.roi_coords.size(), 4u);
    EXPECT_EQ(record.iso_far_params.isolate_diff_intervals.size(), 4u);
    EXPECT_EQ(record.dub_near_params.roi_coords_big_noise.size(), 2u);
}

TEST_F(DispOutliersIni, ReportsWhatIsMissingAndSkipsMalformedEntries) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::string messages;
        std::function<void(Params&)> expect;  // changes from the loader file's record
    };
    // Used when the text loads into the loader file's record unchanged.
    const auto none = [](Params&) {};
    const Case cases[] = {
        {"a missing list entry", loaderFileWith("roi_coord2 = 0, 0.1, 0.2, 0.3", ""), -1,
         "Field roi_coord2 not found in section dubiousJudgeParams\n", nullptr},
        {"a missing section", loaderFileWith("[speckleFilterParams]", "[speckle]"), -1,
         "speckleFilterParams section not found!\n", nullptr},
        {"a missing plain key", loaderFileWith("max_y_ratio = 0.75", ""), -1,
         "Field max_y_ratio not found in section dubiousJudgeParams\n", nullptr},
        {"three corners", loaderFileWith("roi_coord2 = 0, 0.1, 0.2, 0.3", "roi_coord2 = 0.1,0.2,0.9"), 0,
         "warningROI coord pair 2 's format error\n",
         [](Params& p) {
             // The malformed three-corner entry is skipped with a warning, while the first ROI
             // stays.
             p.dub_far_params.roi_coords.pop_back();
             // The count follows the kept entries: 2 in the file becomes 1.
             p.dub_far_params.roi_count = 1;  // the count says what the list holds
         }},
        {"corners that are not finite numbers",
         [] {
             // NaN in the second corner and 1e39 in the first (beyond the float range) are each
             // treated as a format error. Both ROIs are dropped and the count falls to 0.
             std::string text = loaderFileWith("roi_coord2 = 0, 0.1, 0.2, 0.3", "roi_coord2 = 0, nan, 0.2, 0.3");
             const std::string first = "roi_coord1 = 0.5,0.5,1,1";
             return text.replace(text.find(first), first.size(), "roi_coord1 = 0.5,0.5,1e39,1");
         }(),
         0, "warningROI coord pair 1 's format error\nwarningROI coord pair 2 's format error\n",
         [](Params& p) {
             p.dub_far_params.roi_coords.clear();
             p.dub_far_params.roi_count = 0;
         }},
        {"a big-noise ROI of words",
         loaderFileWith("roi_coord1_big_noise = 0.25,0,0.4,0.3", "roi_coord1_big_noise = a,b,c,d"), 0,
         "warningROI coord pair 1 's format error\n",
         [](Params& p) {
             // Words in the only big-noise ROI leave that list empty and its count 0. The ordinary
             // near ROI is unaffected.
             p.dub_near_params.roi_coords_big_noise.clear();
             p.dub_near_params.roi_count_big_noise = 0;
         }},
        {"low 16 bits of an interval",
         loaderFileWith("isolate_diff_interval2 = 150, 370", "isolate_diff_interval2 = 70000,5"), 0, "",
         [](Params& p) {
             // Interval ends are kept modulo 65536 without a warning: 70000 − 65536 = 4464.
             p.iso_far_params.isolate_diff_intervals[1] = {4464, 5};
         }},
        {"low 16 bits of a long and a negative number",
         loaderFileWith("isolate_diff_interval2 = 150, 370", "isolate_diff_interval2 = 99999999999999999999999,-3"), 0,
         "",
         [](Params& p) {
             // -3 becomes 65536 − 3 = 65533. The oversized value comes out as 65535.
             p.iso_far_params.isolate_diff_intervals[1] = {65535, 65533};
         }},
        {"a far interval without its second end",
         loaderFileWith("isolate_diff_interval2 = 150, 370", "isolate_diff_interval2 = 150"), 0,
         "warningdisparity interval 2 's format error\n",
         [](Params& p) {
             // A one-ended interval is skipped, and the count drops from 2 to 1.
             p.iso_far_params.isolate_diff_intervals.pop_back();
             p.iso_far_params.isolate_diff_num = 1;
         }},
        {"a near interval of a word", loaderFileWith("isolate_diff_interval1 = 320,720", "isolate_diff_interval1 = x"),
         0,
         "warning\xEF\xBF\xBD\xEF\xBF\xBD"
         "disparity interval 1 's format error\n",
         [](Params& p) {
             // The near section's only interval fails, so its list empties and its count becomes
             // 0.
             p.iso_near_params.isolate_diff_intervals.clear();
             p.iso_near_params.isolate_diff_num = 0;
         }},
        {"a malformed noise interval keeps the record's",
         loaderFileWith("nearnoise_interval = 1564,1971", "nearnoise_interval = 1564;1971"), 0,
         "warning disparity interval  's format error\n",
         [](Params& p) {
             // The noise interval is not cleared on a format error. It keeps the {11, 22} placed
             // in the record before the load.
             p.dub_near_params.noise_interval = {11, 22};
         }},
        {"no ROIs", loaderFileWith("roi_count = 2", "roi_count = 0"), 0, "",
         [](Params& p) {
             // With roi_count 0 no roi_coord keys are read, so the two still present in the file
             // leave the list empty.
             p.dub_far_params.roi_count = 0;
             p.dub_far_params.roi_coords.clear();
         }},
        {"comments and CR LF line ends", loaderFileWith("max_diff = 0x10", "; comment\r\nmax_diff = 16\r"), 0, "",
         none},
    };
    // Each case loads into a fresh record whose noise interval is preset to {11, 22}, so a noise
    // interval the load does not set stays visible.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params record{};
        record.dub_near_params.noise_interval = {11, 22};
        const Loaded out = loadText(c.text, record);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.messages, c.messages);
        // Cases with a null expectation are refusals; their record is not checked.
        if (c.expect) {
            Params expected = loaderFileRecord();
            c.expect(expected);
            EXPECT_TRUE(record == expected);
        }
    }
    Params record{};
    testing::internal::CaptureStderr();
    // A file that cannot be opened is refused with -1, and its path is named in the message.
    EXPECT_EQ(load((dir / "absent.ini").c_str(), record), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open file " + (dir / "absent.ini") + "\n");
    testing::internal::CaptureStderr();
    // A null path is refused the same way, and the name in the message is empty.
    EXPECT_EQ(load(nullptr, record), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open file \n");
}

// Sizes above 65535 and negative sizes are refused outright, while interval ends of the same kind
// are wrapped to 16 bits. An overflowing plain float also refuses the file, whereas an overflowing
// ROI corner is only skipped.
TEST_F(DispOutliersIni, RefusesHostileTextsQuietly) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a section not closed", loaderFileWith("[isolateJudgeParams]", "[isolateJudgeParams")},
        {"a size beyond 16 bits", loaderFileWith("img_width = 640", "img_width = 70000")},
        {"a negative size", loaderFileWith("img_width = 640", "img_width = -1")},
        {"a float overflowing", loaderFileWith("max_y_ratio = 0.75", "max_y_ratio = 1e40")},
        {"a float of text", loaderFileWith("max_y_ratio = 0.75", "max_y_ratio = much")},
        {"a count of text", loaderFileWith("roi_count = 2", "roi_count = two")},
        {"a field before any section", "img_width = 1\n" + std::string(kLoaderFile)},
        {"binary bytes", std::string("\x00\xff\xfe[\x01]\n\x80=\x81\n", 11)},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params record{};
        // Only the result is checked: the messages of these refusals are not compared.
        EXPECT_EQ(loadText(c.text, record).result, -1);
    }
    // A count naming more entries than the file holds stops at the first missing one.
    Params record{};
    // The replacement hits the far section's count. The file holds intervals 1 and 2, so the
    // loader asks for a third and refuses there.
    const Loaded out = loadText(loaderFileWith("isolate_diff_num = 2", "isolate_diff_num = 65535"), record);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.messages, "Field isolate_diff_interval3 not found in section isolateJudgeParams\n");
}

// The defaults as the writer lays them out.
const char* const kWrittenDefaults =
    "[SpeckleFilterParams]\n"
    "img_width=320\n"
    "img_height=200\n"
    "new_val=0\n"
    "max_speckle_size=50\n"
    "max_diff=8\n"
    "\n"
    "[DubiousFarNoiseParams]\n"
    "max_pixel_count=3600\n"
    "min_disp_mean=1400\n"
    "max_y_ratio=1\n"
    "max_w_ratio=0.4\n"
    "max_h_ratio=0.4\n"
    "max_disp_contrast=1\n"
    "roi_count=1\n"
    "roi_0=0.5,0.5,1,1\n"
    "\n"
    "[IsolateFarNoiseParams]\n"
    "isolate_diff_num=3\n"
    "diff_interval_0=440,1500\n"
    "diff_interval_1=150,370\n"
    "diff_interval_2=390,400\n"
    "isolate_neighbor_dist=50\n"
    "isolate_direction_num=2\n"
    "isolate_neighbor_dist_second=35\n"
    "isolate_diff_max=30\n"
    "\n"
    "[DubiousNearNoiseParams]\n"
    "max_pixel_count=500\n"
    "max_disp_contrast=1\n"
    "noise_interval=1564,1971\n"
    "roi_count=2\n"
    "roi_0=0,0,0.5,0.5\n"
    "roi_1=0.5,0.5,1,1\n"
    "max_pixel_count_big_noise=900\n"
    "roi_count_big_noise=1\n"
    "roi_big_0=0.25,0,0.4,0.3\n"
    "\n"
    "[IsolateNearNoiseParams]\n"
    "isolate_diff_num=1\n"
    "diff_interval_0=320,720\n"
    "isolate_neighbor_dist=50\n"
    "isolate_direction_num=2\n"
    "isolate_neighbor_dist_second=35\n"
    "isolate_diff_max=30\n";

// The writer uses its own section and key names (for example roi_0 instead of roi_coord1). The
// round-trip tests below load such files back with the same loader, without errors.
TEST_F(DispOutliersIni, WritesTheDefaultsInItsLayout) {
    const std::string path = dir / "written.ini";
    write(outlierDefaults(), path.c_str());
    EXPECT_EQ(readFile(path), kWrittenDefaults);
    // Overwrites, and leaves alone what it cannot open.
    write(outlierDefaults(true), path.c_str());
    // The offset-range defaults differ in the far mean, and the second write replaces the first
    // file's content.
    EXPECT_NE(readFile(path).find("min_disp_mean=760\n"), std::string::npos);
    // A path in a missing directory and a null path are both left without a file, and the call
    // returns normally.
    write(outlierDefaults(), (dir / "no/such/dir.ini").c_str());
    write(outlierDefaults(), nullptr);
    EXPECT_FALSE(std::ifstream(dir / "no/such/dir.ini"));
}

TEST_F(DispOutliersIni, WrittenFilesLoadBackIntoAnEqualRecord) {
    // Starts from the loader file's record, so the altered fields sit among values that differ
    // from the defaults.
    Params odd = loaderFileRecord();
    // Values six digits do not hold, the ends of the 16-bit fields, a tiny and a huge float.
    odd.dub_far_params.min_disp_mean = 1234.5678f;
    odd.dub_far_params.max_y_ratio = 0.123456789f;
    odd.dub_far_params.max_disp_contrast = 3.4e38f;
    odd.dub_near_params.max_disp_contrast = 1e-7f;
    // A negative corner and thirds, which no short decimal holds exactly.
    odd.dub_far_params.roi_coords[1] = {-0.1f, 1.0f / 3.0f, 2.0f / 3.0f, 0.999999f};
    // Width 65535, height 1, new_val 65535, speckle size 0, max_diff 65535: both ends of the
    // 16-bit fields.
    odd.spec_params = {65535, 1, 65535, 0, 65535};
    odd.iso_near_params.isolate_diff_intervals = {{0, 65535}, {7, 7}};
    // The count is kept equal to the two intervals, as a load would leave it.
    odd.iso_near_params.isolate_diff_num = 2;
    const Params records[] = {outlierDefaults(), outlierDefaults(true, 640, 400), loaderFileRecord(), odd};
    // The same path is overwritten each round. Each load starts from an empty record, so no list
    // is appended to twice.
    for (const Params& original : records) {
        const std::string path = dir / "round.ini";
        write(original, path.c_str());
        Params loaded{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(path.c_str(), loaded), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(loaded == original) << readFile(path);
    }
}

// A file whose malformed entries were skipped loads into a record that writes and loads back equal.
TEST_F(DispOutliersIni, LoadedFilesWithSkippedEntriesWriteBackEqual) {
    // A fourth corner missing, an infinite corner, and a near interval missing its second end:
    // each is skipped with a warning, and the load still succeeds.
    const std::string texts[] = {
        loaderFileWith("roi_coord1 = 0.5,0.5,1,1", "roi_coord1 = 0.5,0.5,1,"),
        loaderFileWith("roi_coord1_big_noise = 0.25,0,0.4,0.3", "roi_coord1_big_noise = inf,0,0.4,0.3"),
        loaderFileWith("isolate_diff_interval1 = 320,720", "isolate_diff_interval1 = 320"),
    };
    for (const std::string& text : texts) {
        Params loaded{};
        ASSERT_EQ(loadText(text, loaded).result, 0) << text;
        const std::string path = dir / "again.ini";
        write(loaded, path.c_str());
        Params again{};
        // The written text goes through loadText, so the warnings of this second load are captured
        // but not compared.
        EXPECT_EQ(loadText(readFile(path), again).result, 0);
        // Equality holds only if the skipped entries left the counts in step with the lists,
        // because the writer's output follows the lists.
        EXPECT_TRUE(again == loaded) << text << "\n---\n" << readFile(path);
    }
}

// A count above its list writes the entries the list holds and their number; a count below it writes
// only the entries it names.
TEST_F(DispOutliersIni, WritesOnlyEntriesTheListsHold) {
    Params p = outlierDefaults();
    // A count of 3 over a list that holds one ROI.
    p.dub_far_params.roi_count = 3;
    // A count of 1 over the three default intervals.
    p.iso_far_params.isolate_diff_num = 1;
    // A count of 0 over one big-noise ROI.
    p.dub_near_params.roi_count_big_noise = 0;
    const std::string path = dir / "counts.ini";
    write(p, path.c_str());
    const std::string text = readFile(path);
    // The blank line right after roi_0 shows that no roi_1 or roi_2 was written.
    EXPECT_NE(text.find("roi_count=1\nroi_0=0.5,0.5,1,1\n\n"), std::string::npos) << text;
    // Only the first interval is written; the next key follows directly.
    EXPECT_NE(text.find("isolate_diff_num=1\ndiff_interval_0=440,1500\nisolate_neighbor_dist=50\n"), std::string::npos)
        << text;
    // With count 0 no roi_big line is written; the section's blank line follows at once.
    EXPECT_NE(text.find("roi_count_big_noise=0\n\n"), std::string::npos) << text;
    Params loaded{};
    ASSERT_EQ(load(path.c_str(), loaded), 0);
    // Loading gives the written counts and lists: the far ROI count becomes 1, the intervals
    // shrink to the first one, and the big-noise list empties.
    Params expected = p;
    expected.dub_far_params.roi_count = 1;
    expected.iso_far_params.isolate_diff_intervals.resize(1);
    expected.dub_near_params.roi_coords_big_noise.clear();
    EXPECT_TRUE(loaded == expected);
}

}  // namespace
