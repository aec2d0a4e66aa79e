// Chains built directly through BasicFrameProcessor with the filters that exist today (the host's
// geometric filters and librefine's TemporalFilter): construction, the published schema, updates read
// back through the host, and the processing walk on every way out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framepipe/basic_frame_processor.h"
#include "framepipe/filter_config.h"
#include "framepipe/filter_factory.h"
#include "framepipe_helpers.h"
#include "support/disparity_frames.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using namespace fptest;
using framepipe::BasicFrameProcessor;
using framepipe::enableSwitchIndex;
using framepipe::FilterConfig;

// Enable values for a slot. The chain runs a filter only when enable is exactly 1, so the value 2
// in "only enable 1 enables" leaves the mirror out of the walk.
constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;
// Source values for a slot. 1 creates the filter through the host by name, and 0 creates it
// through the library's FilterFactory registry. A slot with any other source, such as 7, is
// ignored.
constexpr uint32_t kHost = 1;
constexpr uint32_t kLibrary = 0;

// Builds one chain slot. schema lists the filter's item indices to publish, in the given order,
// and enableSwitchIndex adds the on/off switch. An empty schema publishes nothing. arguments are
// initial item values, set at creation and read in item order: {"0.5", "0.7"} sets TemporalFilter
// items 0 and 1.
FilterConfig slot(const char* name, uint32_t enable, std::vector<uint8_t> schema = {},
                  std::vector<const char*> arguments = {}, uint32_t source = kHost) {
    FilterConfig config;
    config.name = name;
    config.enable = enable;
    config.source = source;
    config.arguments = std::move(arguments);
    config.schemaIndices = std::move(schema);
    return config;
}

// Lets a test look at the filters a processor holds, to read their settings back through the host.
class InspectedProcessor : public BasicFrameProcessor {
public:
    using BasicFrameProcessor::BasicFrameProcessor;
    // Collects the host handles of the filters the processor kept, in chain order. Slots dropped
    // at construction are absent, so an index here need not match the slot's position in the list
    // given to the constructor.
    std::vector<tq_filter_t*> handles() const {
        std::vector<tq_filter_t*> out;
        for (const auto& held : filters()) out.push_back(held.handle());
        return out;
    }
};

// Each published line ends with '\n', so splitting always leaves one empty last piece, which is
// checked and dropped. An empty schema splits into {""} and yields no lines at all.
std::vector<std::string> linesOf(BasicFrameProcessor& processor) {
    ErrorSlot error;
    const std::string text = processor.getConfigSchema(&error);
    EXPECT_FALSE(error);
    std::vector<std::string> lines = BasicFrameProcessor::splitString(text, '\n');
    EXPECT_EQ(lines.back(), "") << "every published line ends with a newline";
    lines.pop_back();
    return lines;
}

// Result of one process call: the owned output frame, or the error's message and the name of the
// function that raised it.
struct Outcome {
    FramePtr frame;
    std::string error;
    std::string function;
};

// Checks two rules on every call: the input pointer never comes back as the output, and a frame
// and an error never come back together. The const_cast only matches the signature of process.
Outcome run(BasicFrameProcessor& processor, const tq_frame_t* input) {
    ErrorSlot error;
    Outcome outcome;
    outcome.frame.reset(processor.process(const_cast<tq_frame_t*>(input), &error));
    outcome.error = error.message();
    outcome.function = error.function();
    EXPECT_NE(outcome.frame.get(), input) << "the input itself never comes back";
    EXPECT_FALSE(outcome.frame && error) << "a frame and an error never come back together";
    return outcome;
}

TEST(ChainProcessing, FiltersRunInChainOrderSkippingDisabledOnes) {
    struct Case {
        const char* name;
        std::vector<FilterConfig> chain;
        std::vector<uint16_t> expected;
    };
    // Order matters: mirror-then-rotate and rotate-then-mirror give different pixels, while two
    // mirrors cancel out. The disabled, non-1 and foreign-source slots all reduce to the flip
    // alone.
    const Case cases[] = {
        {"mirror, then rotation", {slot("FrameMirror", kOn), slot("FrameRotate", kOn, {}, {"90"})}, kMirroredRotated90},
        {"rotation, then mirror", {slot("FrameRotate", kOn, {}, {"90"}), slot("FrameMirror", kOn)}, {1, 4, 2, 5, 3, 6}},
        {"disabled mirror skipped", {slot("FrameMirror", kOff), slot("FrameFlip", kOn)}, kFlipped},
        {"mirror twice", {slot("FrameMirror", kOn), slot("FrameMirror", kOn)}, kImage},
        {"only enable 1 enables", {slot("FrameMirror", 2), slot("FrameFlip", kOn)}, kFlipped},
        {"a slot of another source is ignored",
         {slot("FrameMirror", kOn, {}, {}, 7), slot("FrameFlip", kOn)},
         kFlipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicFrameProcessor processor(nullptr, c.chain);
        FramePtr input = makeImage();
        Outcome out = run(processor, input.get());
        ASSERT_TRUE(out.frame) << out.error;
        EXPECT_EQ(pixelsOf(out.frame.get()), c.expected);
        // The walk must leave the caller's input frame untouched, whatever the filters did.
        EXPECT_EQ(pixelsOf(input.get()), kImage);
    }
}

// When no filter yields output, the processor still returns a new frame that equals the input. It
// is never null, and run checks that it is never the input pointer itself.
TEST(ChainProcessing, ACopyComesBackWhenNothingRan) {
    struct Case {
        const char* name;
        std::vector<FilterConfig> chain;
    };
    // DepthResize is asked of the library registry, which lists only HardwareD2CProcessor,
    // CedarHardwareD2CProcessor and DisparityTransform. The slot is therefore dropped at
    // construction, and only the unknown host name remains, which is dropped too.
    const Case cases[] = {
        {"empty chain", {}},
        {"all disabled", {slot("FrameMirror", kOff), slot("FrameFlip", kOff), slot("TemporalFilter", kOff)}},
        {"only filters that could not be created",
         {slot("NoSuchFilter", kOn), slot("DepthResize", kOn, {}, {}, kLibrary)}},  // not a library row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicFrameProcessor processor(nullptr, c.chain);
        FramePtr input = makeImage();
        Outcome out = run(processor, input.get());
        ASSERT_TRUE(out.frame) << out.error;
        EXPECT_EQ(pixelsOf(out.frame.get()), kImage);
    }
}

// What the gated filter makes of the input on its own, as the chain must show it when the gate opens: its
// frame with the mirror behind it applied, a copy of the input when it yields nothing, or its error.
struct AloneOutcome {
    // Expected chain pixels, empty when the filter alone raised an error.
    std::vector<uint16_t> chainPixels;
    std::string error;
};

// Predicts the chain's result by running the named host filter alone on the input. An error
// predicts that error. No output predicts the untouched input, because the walk then returns a
// copy and the mirror never runs. Output predicts that output passed through the mirror.
AloneOutcome gatedFilterAlone(const char* name, const tq_frame_t* input) {
    FilterPtr filter = createFilter(name);
    EXPECT_TRUE(filter) << name;
    ErrorSlot error;
    FramePtr out(filter ? tq_filter_process(filter.get(), input, error.out()) : nullptr);
    if (error) return {{}, error.message()};
    if (!out) return {pixelsOf(input), ""};
    std::vector<uint16_t> pixels = pixelsOf(out.get());
    // Mirrors a 3-pixel-wide frame by swapping the first and last pixel of each row. For six
    // pixels the rows start at 0 and 3, so {1,2,3,4,5,6} becomes {3,2,1,6,5,4}.
    for (size_t row = 0; row + 3 <= pixels.size(); row += 3) std::swap(pixels[row], pixels[row + 2]);  // 3 wide
    return {pixels, ""};
}

// When a gate opens the filter runs and the chain shows what it made; when it stays shut the mirror
// behind it runs on the input.
TEST(ChainProcessing, GatesFollowTheInputsFormatAndPixelType) {
    struct Case {
        const char* gated;
        TQFormat format;
        TQPixelType pixelType;
        bool gateOpens;
    };
    // Gates as the cases show them. FrameUnpacker opens on Y10, Y11, Y12, Y14 and RLE_14BIT, but
    // not on Y16 or Y10_16BIT. AlderFrameUnpacker opens on RLE_14BIT with D2D depth.
    // FirPixelOffsetFix opens only on Y16 with D2D depth pixels.
    const Case cases[] = {
        {"FrameUnpacker", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_TOF_DEPTH, false},
        {"FrameUnpacker", TQ_FORMAT_Y10, TQ_PIXEL_TYPE_TOF_DEPTH, true},
        {"FrameUnpacker", TQ_FORMAT_Y11, TQ_PIXEL_TYPE_TOF_DEPTH, true},
        {"FrameUnpacker", TQ_FORMAT_Y12, TQ_PIXEL_TYPE_TOF_DEPTH, true},
        {"FrameUnpacker", TQ_FORMAT_RLE_14BIT, TQ_PIXEL_TYPE_TOF_DEPTH, true},
        {"FrameUnpacker", TQ_FORMAT_Y14, TQ_PIXEL_TYPE_TOF_DEPTH, true},
        {"FrameUnpacker", TQ_FORMAT_Y10_16BIT, TQ_PIXEL_TYPE_TOF_DEPTH, false},
        {"AlderFrameUnpacker", TQ_FORMAT_RLE_14BIT, TQ_PIXEL_TYPE_D2D_DEPTH, true},
        {"AlderFrameUnpacker", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH, false},
        {"FirPixelOffsetFix", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH, true},
        {"FirPixelOffsetFix", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_TOF_DEPTH, false},
        {"FirPixelOffsetFix", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_DISPARITY, false},
        {"FirPixelOffsetFix", TQ_FORMAT_RLE_14BIT, TQ_PIXEL_TYPE_D2D_DEPTH, false},
        {"LarchDecompress", TQ_FORMAT_Y16, TQ_PIXEL_TYPE_TOF_DEPTH, true},  // not gated: always runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gated) + " format " + std::to_string(c.format) + " pixel type " +
                     std::to_string(c.pixelType));
        BasicFrameProcessor processor(nullptr, {slot(c.gated, kOn), slot("FrameMirror", kOn)});
        FramePtr input = makeFrame(TQ_FRAME_DEPTH, c.format, c.pixelType, 3, 2, kImage);
        ASSERT_TRUE(input);
        Outcome out = run(processor, input.get());
        // A shut gate skips the filter, so only the mirror runs, and the result is kMirrored with
        // no error.
        const AloneOutcome alone = c.gateOpens ? gatedFilterAlone(c.gated, input.get()) : AloneOutcome{kMirrored, ""};
        // An error from the filter alone must reappear as the chain's own error, with no frame.
        if (!alone.error.empty()) {
            // The run-length unpackers refuse a 3-pixel-wide frame; the refusal ends the walk.
            EXPECT_FALSE(out.frame);
            EXPECT_EQ(out.error, alone.error);
            continue;
        }
        ASSERT_TRUE(out.frame) << out.error;
        EXPECT_EQ(pixelsOf(out.frame.get()), alone.chainPixels);
        // An opened gate must move the result away from the plain mirror, which proves the gated
        // filter's output reached the end. LarchDecompress is held only to the equality above.
        if (c.gateOpens && std::string(c.gated) != "LarchDecompress") {
            EXPECT_NE(pixelsOf(out.frame.get()), kMirrored);
        }
    }
}

TEST(ChainProcessing, GatesReadTheFrameGivenToTheProcessorNotAnIntermediate) {
    // DisparityTransform turns the disparity input (pixel type 2) into depth of pixel type 0. The pixel-offset
    // fix that follows is gated on the input, so it stays closed although the intermediate frame would open
    // it; the mirror then gets the converted depth.
    BasicFrameProcessor processor(
        nullptr, {slot("DisparityTransform", kOn), slot("FirPixelOffsetFix", kOn), slot("FrameMirror", kOn)});
    DisparityFrameFacts facts;
    facts.param = stereoParam(50.0f, 500.0, 12, 2);  // code / 16 is the disparity: code 160 is 2500 mm
    facts.width = 3;
    facts.height = 2;
    FramePtr input = makeDisparityFrame(facts, {160, 320, 80, 0, 160, 320});
    ASSERT_TRUE(input);
    Outcome out = run(processor, input.get());
    ASSERT_TRUE(out.frame) << out.error;
    // Code 160 gives 2500 mm, and the expected values scale inversely: 320 gives 1250, 80 gives
    // 5000 and 0 stays 0. The rows {2500,1250,5000} and {0,2500,1250} are then mirrored to
    // {5000,1250,2500} and {1250,2500,0}.
    EXPECT_EQ(pixelsOf(out.frame.get()), (std::vector<uint16_t>{5000, 1250, 2500, 1250, 2500, 0}));
}

TEST(ChainProcessing, AFilterErrorEndsTheWalk) {
    struct Case {
        const char* name;
        std::vector<FilterConfig> chain;
        TQFrameType frameType;
        TQFormat format;
    };
    const Case cases[] = {
        // TemporalFilter takes depth frames only; the mirror's output before it is released.
        {"after earlier output",
         {slot("FrameMirror", kOn), slot("TemporalFilter", kOn), slot("FrameFlip", kOn)},
         TQ_FRAME_COLOR,
         TQ_FORMAT_Y16},
        // The geometric filters refuse packed data.
        {"at the first filter", {slot("FrameRotate", kOn), slot("FrameFlip", kOn)}, TQ_FRAME_DEPTH, TQ_FORMAT_Y10},
    };
    // Whether the refusal comes from the first filter or a later one, the processor returns no
    // frame and a non-empty message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicFrameProcessor processor(nullptr, c.chain);
        FramePtr input = makeFrame(c.frameType, c.format, TQ_PIXEL_TYPE_TOF_DEPTH, 3, 2, kImage);
        Outcome out = run(processor, input.get());
        EXPECT_FALSE(out.frame);
        EXPECT_NE(out.error, "");
    }
}

TEST(ChainProcessing, NothingFromAFilterDropsEarlierOutputAndReturnsACopy) {
    // UnbuiltProbe is a row of the probe plug-in without a class: it is created, and yields nothing.
    ErrorSlot loadError;
    // The probe plug-in must be loaded before construction, so that the host knows UnbuiltProbe.
    tq_load_plugin(TQ_PROBE_PLUGIN, &loadError);
    ASSERT_FALSE(loadError) << loadError.message();
    BasicFrameProcessor processor(nullptr,
                                  {slot("FrameMirror", kOn), slot("UnbuiltProbe", kOn), slot("FrameFlip", kOn)});
    FramePtr input = makeImage();
    Outcome out = run(processor, input.get());
    ASSERT_TRUE(out.frame) << out.error;
    EXPECT_EQ(out.error, "");
    // The mirror's output is dropped and the flip never runs, so the result equals the input, with
    // no error.
    EXPECT_EQ(pixelsOf(out.frame.get()), kImage);
}

// Lines come in slot order, and within a slot in the order of its schema indices. Each line shows
// the value after the initial arguments, so TemporalFilter's item 1 shows 0.7. A disabled slot
// still publishes its switch, with value 0.
TEST(ChainConstruction, PublishesTheChosenItemsWithTheirValuesAtCreation) {
    BasicFrameProcessor processor(nullptr, {slot("TemporalFilter", kOn, {1, 0, enableSwitchIndex}, {"0.5", "0.7"}),
                                            slot("FrameMirror", kOff, {enableSwitchIndex}), slot("FrameFlip", kOn, {}),
                                            slot("FrameRotate", kOn, {5, 0}, {"180"})});
    // Line format: name#index, type word, min, max, step, current value, description. The switch
    // item is index 255.
    const std::vector<std::string> expected = {
        "TemporalFilter#1, float, 0.1, 1, 0.01, 0.7, weight for the current frame value",
        "TemporalFilter#0, float, 0.1, 1, 0.01, 0.5, difference scale for neighbour frame",
        enableSwitchLine("TemporalFilter", true),
        "FrameMirror#255, boolean, 0, 1, 1, 0, FrameMirror enable switch",
        // Item 5 does not exist and publishes nothing.
        "FrameRotate#0, integer, 0, 270, 90, 180, rotation angle in degrees, clockwise",
    };
    EXPECT_EQ(linesOf(processor), expected);
}

// A slot publishes nothing, and its filter is not kept, when it cannot be created, when its
// initial arguments are refused (TemporalFilter with 5, FrameRotate with 45), or when the library
// has no such row. Only FrameFlip survives here.
TEST(ChainConstruction, SlotsThatCannotBeCreatedConfiguredOrEnabledAreLeftOut) {
    InspectedProcessor processor(nullptr,
                                 {slot("NoSuchFilter", kOn, {enableSwitchIndex}),
                                  slot("TemporalFilter", kOn, {enableSwitchIndex}, {"5", "5"}),  // refused arguments
                                  slot("FrameRotate", kOn, {enableSwitchIndex}, {"45"}),
                                  slot("DepthResize", kOn, {enableSwitchIndex}, {}, kLibrary),  // not a row
                                  slot("DisparityTransform", kOn, {enableSwitchIndex}, {"1"}, kLibrary),  // refused
                                  slot("FrameFlip", kOn, {enableSwitchIndex})});
    EXPECT_EQ(linesOf(processor), std::vector<std::string>{enableSwitchLine("FrameFlip", true)});
    EXPECT_EQ(processor.handles().size(), 1u);
}

TEST(ChainUpdate, ValuesReachTheFiltersOfTheirLines) {
    InspectedProcessor processor(
        nullptr, {slot("TemporalFilter", kOn, {1, 0, enableSwitchIndex}), slot("FrameRotate", kOn, {0})});
    const std::vector<tq_filter_t*> filters = processor.handles();
    ASSERT_EQ(filters.size(), 2u);
    const char* values[] = {"0.8", "0.25", "0", "270"};
    ErrorSlot error;
    // updateConfig takes one value per published line, in line order. Here 0.8 goes to weight
    // (item 1), 0.25 to diff_scale (item 0), "0" to TemporalFilter's switch, and 270 to the
    // rotation.
    processor.updateConfig(4, values, &error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filters[0], "weight", &error), 0.8);
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filters[0], "diff_scale", &error), 0.25);
    EXPECT_FALSE(tq_filter_is_enabled(filters[0], &error));
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filters[1], "rotate", &error), 270.0);
    EXPECT_FALSE(error) << error.message();
}

// Values are applied line by line. FrameRotate refuses "45", the error names
// tq_filter_set_config_value, the mirror's "1" before it is already applied, and the flip's line
// after it is never reached.
TEST(ChainUpdate, TheFirstRefusedValueEndsTheUpdate) {
    InspectedProcessor processor(nullptr,
                                 {slot("FrameMirror", kOff, {enableSwitchIndex}), slot("FrameRotate", kOn, {0}),
                                  slot("FrameFlip", kOff, {enableSwitchIndex})});
    const std::vector<tq_filter_t*> filters = processor.handles();
    const char* values[] = {"1", "45", "1"};
    ErrorSlot error;
    processor.updateConfig(3, values, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.function(), "tq_filter_set_config_value");
    ErrorSlot readError;
    EXPECT_TRUE(tq_filter_is_enabled(filters[0], &readError)) << "the line before stays applied";
    // The refused 45 leaves the rotation at its initial 0.
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filters[1], "rotate", &readError), 0.0);
    EXPECT_FALSE(tq_filter_is_enabled(filters[2], &readError)) << "the line after is not applied";
}

// A chain that publishes nothing has an empty schema: its one empty line addresses no filter, so no
// value is read and nothing changes.
TEST(ChainUpdate, AnEmptySchemaTakesNoValues) {
    InspectedProcessor processor(nullptr, {slot("FrameMirror", kOff, {})});
    ErrorSlot error;
    EXPECT_STREQ(processor.getConfigSchema(&error), "");
    const char* values[] = {"1"};
    processor.updateConfig(1, values, &error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(tq_filter_is_enabled(processor.handles()[0], &error));
}

// A filter whose name holds the field separator publishes a line whose key has no index. That line
// addresses nothing, but it keeps its value: the value after it still reaches the line after it.
TEST(ChainUpdate, ALineWithoutAnIndexKeepsItsValueSlot) {
    ErrorSlot loadError;
    tq_load_plugin(TQ_PROBE_PLUGIN, &loadError);
    ASSERT_FALSE(loadError) << loadError.message();
    InspectedProcessor processor(
        nullptr, {slot("FrameFlip", kOff, {enableSwitchIndex}), slot("Separator, probe", kOff, {enableSwitchIndex}),
                  slot("FrameMirror", kOff, {enableSwitchIndex})});
    const std::vector<tq_filter_t*> filters = processor.handles();
    ASSERT_EQ(filters.size(), 3u);
    ASSERT_EQ(linesOf(processor).size(), 3u);
    const char* values[] = {"0", "0", "1"};
    ErrorSlot error;
    processor.updateConfig(3, values, &error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(tq_filter_is_enabled(filters[0], &error));
    EXPECT_FALSE(tq_filter_is_enabled(filters[1], &error)) << "a line without an index switches nothing";
    EXPECT_TRUE(tq_filter_is_enabled(filters[2], &error)) << "the third value belongs to the third line";
    EXPECT_FALSE(error) << error.message();
}

// Integer items truncate toward zero (2.7 becomes 2, -3.5 becomes -3), NaN becomes 0, and large
// whole numbers are written in full. An unknown type such as 7 gives an empty string.
TEST(SchemaText, NumbersAreWrittenAsTheirTypeReadsThem) {
    struct Case {
        double value;
        int type;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {270.0, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "270"},
        {1000000.0, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "1000000"},  // not "1", as read back from "1e+06"
        {123456789.0, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "123456789"},
        {2.7, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "2"},
        {-3.5, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "-3"},
        {nan, TQ_FILTER_CONFIG_VALUE_TYPE_INT, "0"},
        {0.1, TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, "0.1"},
        {1.0, TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, "1"},
        {1.0, TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN, "1"},
        {0.0, TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN, "0"},
        {1.0, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " as type " + std::to_string(c.type));
        EXPECT_EQ(BasicFrameProcessor::formatSchemaNumber(c.value, c.type), c.expected);
    }
    // Text that does not parse is converted to zero, written as the type writes it: "0.0" for
    // float, "0" for int.
    EXPECT_EQ(BasicFrameProcessor::convertConfigValueString("abc", TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT), "0.0");
    EXPECT_EQ(BasicFrameProcessor::convertConfigValueString("x", TQ_FILTER_CONFIG_VALUE_TYPE_INT), "0");
}

// An empty input yields one empty piece, and a trailing separator yields a trailing empty piece.
// linesOf relies on this to drop the piece after the final newline.
TEST(SchemaText, SplitStringKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(BasicFrameProcessor::splitString("", ','), Pieces{""});
    EXPECT_EQ(BasicFrameProcessor::splitString("a,", ','), (Pieces{"a", ""}));
    EXPECT_EQ(BasicFrameProcessor::splitString("a,,b", ','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(BasicFrameProcessor::splitString("FrameRotate#0", '#'), (Pieces{"FrameRotate", "0"}));
}

// Any index outside 0..2 answers "UnknownFilter", yet createFilter refuses that name. A created
// private filter maps back from its host handle until deletePrivateFilter removes it.
TEST(LibraryRegistry, ListsItsThreeRowsByName) {
    auto factory = framepipe::FilterFactory::getInstance();
    ASSERT_EQ(factory->getFilterCount(), 3);
    EXPECT_STREQ(factory->getFilterName(0), "HardwareD2CProcessor");
    EXPECT_STREQ(factory->getFilterName(1), "CedarHardwareD2CProcessor");
    EXPECT_STREQ(factory->getFilterName(2), "DisparityTransform");
    EXPECT_STREQ(factory->getFilterName(3), "UnknownFilter");
    EXPECT_STREQ(factory->getFilterName(-1), "UnknownFilter");
    EXPECT_FALSE(factory->createFilter("UnknownFilter"));
    std::shared_ptr<framepipe::IPrivFilter> made = factory->createFilter("DisparityTransform");
    ASSERT_TRUE(made);
    ErrorSlot error;
    tq_filter_t* handle = made->get_filter(&error);
    EXPECT_EQ(factory->getPrivateFilter(handle, &error), made);
    factory->deletePrivateFilter(handle, &error);
    EXPECT_FALSE(factory->getPrivateFilter(handle, &error)) << "a deleted filter leaves the registry";
    EXPECT_FALSE(error) << error.message();
}

// getInstance hands out shared ownership of one registry. While any holder lives, further calls
// return the same object. Once the last holder goes, the registry is destroyed, so the weak
// pointer expires, and the next call builds a new one.
TEST(LibraryRegistry, LivesWhileHeldAndIsRebuiltAfterwards) {
    std::weak_ptr<framepipe::FilterFactory> first;
    {
        auto held = framepipe::FilterFactory::getInstance();
        first = held;
        EXPECT_EQ(framepipe::FilterFactory::getInstance(), held);
    }
    EXPECT_TRUE(first.expired()) << "no one holds the registry any more";
    auto again = framepipe::FilterFactory::getInstance();
    EXPECT_TRUE(again);
}

}  // namespace
