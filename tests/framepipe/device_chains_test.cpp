// Devices registered as a host does, through the exports: which chains each device class gets, what they
// publish, the run-time device tables, and the null-pointer answers of every export.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "framepipe/framepipe.h"
#include "framepipe_helpers.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

// Reaches the function compiled from the C header check with C linkage, to show that the header's
// names link from C.
extern "C" const char* framepipeCommitHashSeenFromC(void);

namespace {

using namespace tqtest;
using namespace fptest;

// Vendor id of the fixed product list. Another vendor's ids get no chains unless a run-time table
// names them.
constexpr uint16_t kMakerVid = 0x2BC5;
// Highest sensor type signatureOf visits, counting from 0.
constexpr int kLastSensorType = TQ_SENSOR_IR_FLOOD;

using Lines = std::vector<std::string>;
// Sensor type to the schema lines of its processor; sensor types not listed have no chain.
using Signature = std::map<int, Lines>;

Lines concat(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Tail lines that end the chains, in the helper's two forms. The IR chains of some products take
// the primed form.
const Lines kT = tailLines(false);
const Lines kTPrime = tailLines(true);
// A number as the chain publishes it: "%g", with integer and boolean items as whole numbers.
std::string published(double value, TQFilterConfigValueType type) {
    char text[64];
    // Any nonzero value publishes as "1".
    if (type == TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN) return value != 0.0 ? "1" : "0";
    if (type == TQ_FILTER_CONFIG_VALUE_TYPE_INT) {
        // Integer items truncate through long long, so 2.7 publishes as "2".
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        // Float items are rounded to float first so the text matches what the filter holds. %g
        // then keeps six significant digits, so 0.1 still prints as "0.1".
        std::snprintf(text, sizeof text, "%g", static_cast<double>(static_cast<float>(value)));
    }
    return text;
}

// The lines a host-sourced slot publishes, worked out from what the host itself says about the filter
// after the slot's initial arguments: items the filter does not have publish nothing, so the expectation
// follows the plug-ins as their filters are built.
// A library slot publishes its wrapped host filter's items under its own name (publishedName).
Lines hostSlotLines(const char* hostName, bool enabled, std::vector<const char*> arguments,
                    const std::vector<uint8_t>& indices, const char* publishedName = nullptr) {
    const char* name = publishedName != nullptr ? publishedName : hostName;
    FilterPtr filter = createFilter(hostName);
    EXPECT_TRUE(filter) << name;
    if (!filter) return {};
    ErrorSlot error;
    // Initial arguments are applied before the schema is read, so the published current values are
    // those after creation, as the chain sets them.
    if (!arguments.empty()) {
        tq_filter_update_config(filter.get(), static_cast<uint8_t>(arguments.size()), arguments.data(), &error);
        EXPECT_FALSE(error) << name << ": " << error.message();
    }
    SchemaListPtr list(tq_filter_get_config_schema_list(filter.get(), &error));
    const uint32_t count = tq_filter_config_schema_list_get_count(list.get(), &error);
    Lines lines;
    for (const uint8_t index : indices) {
        // Index 255 is the enable switch, published with the slot's own flag rather than read from
        // the filter.
        if (index == 255) {
            lines.push_back(enableSwitchLine(name, enabled));
            continue;
        }
        // Indices at or past the filter's item count publish nothing, as in the chain.
        if (index >= count) continue;
        const tq_filter_config_schema_item item = tq_filter_config_schema_list_get_item(list.get(), index, &error);
        const double current = tq_filter_get_config_value(filter.get(), item.name, &error);
        // Any type other than int or float is written as "boolean".
        const char* typeWord = item.type == TQ_FILTER_CONFIG_VALUE_TYPE_INT     ? "integer"
                               : item.type == TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT ? "float"
                                                                               : "boolean";
        char numbers[256];
        std::snprintf(numbers, sizeof numbers, "%g, %g, %g", item.min, item.max, item.step);
        lines.push_back(std::string(name) + "#" + std::to_string(index) + ", " + typeWord + ", " + numbers + ", " +
                        published(current, item.type) + ", " + item.desc);
    }
    EXPECT_FALSE(error) << name << ": " << error.message();
    return lines;
}

Lines noise(bool enabled, std::vector<const char*> arguments, bool wide) {
    // wide publishes items 0 to 3 before the switch, otherwise items 0 and 1. The four arguments
    // are the initial values passed at creation.
    return hostSlotLines("NoiseRemovalFilter", enabled, std::move(arguments),
                         wide ? std::vector<uint8_t>{0, 1, 2, 3, 255} : std::vector<uint8_t>{0, 1, 255});
}
Lines disparity() { return hostSlotLines("DisparityTransform", true, {}, {2, 255}); }
Lines d2dCorrection() { return hostSlotLines("HardwareD2DCorrectionFilter", true, {}, {255}); }
// The outlier filter is created with "0" and its switch off, and publishes item 0 and the switch.
Lines outliersOff() { return hostSlotLines("DispOutliersFilter", false, {"0"}, {0, 255}); }
// The library's own disparity processor, publishing the host's OpenNI transform items.
Lines libraryDisparity() {
    // The switch line comes second here, between item 2 and items 3 to 9, following the index
    // order given.
    return hostSlotLines("OpenNIDisparityTransform", true, {}, {2, 255, 3, 4, 5, 6, 7, 8, 9}, "DisparityTransform");
}
// Both alignment processors publish their switch, created off, under one name; they wrap the host's
// depth resize, and where the host cannot make one their slots drop out.
Lines alignment() {
    return createFilter("DepthResize") ? Lines{enableSwitchLine("HardwareD2CProcessor", false)} : Lines{};
}

// Joins the parts in order. An empty part, such as alignment() when DepthResize cannot be made,
// simply drops out.
Lines chain(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all = concat(all, part);
    return all;
}

// Chains of the run-time table classes. Only Alder's depth chain adds the D2D correction, Birch
// also has a COLOR_LEFT chain, and the noise arguments differ per class.
Signature alder() {
    return {{TQ_SENSOR_COLOR, kT},
            {TQ_SENSOR_DEPTH, chain({noise(true, {"80", "256", "848", "480"}, true), disparity(), alignment(), d2dCorrection(), kT})},
            {TQ_SENSOR_IR_LEFT, kT},
            {TQ_SENSOR_IR_RIGHT, kT}};
}
Signature cedar() {
    return {{TQ_SENSOR_COLOR, kT},
            {TQ_SENSOR_DEPTH, chain({noise(true, {"240", "512", "1280", "960"}, true), disparity(), alignment(), kT})},
            {TQ_SENSOR_IR_LEFT, kT},
            {TQ_SENSOR_IR_RIGHT, kT}};
}
Signature birch() {
    return {{TQ_SENSOR_COLOR, kT},
            {TQ_SENSOR_DEPTH, chain({noise(true, {"40", "512", "1280", "800"}, false), disparity(), alignment(), kT})},
            {TQ_SENSOR_IR_LEFT, kT},
            {TQ_SENSOR_IR_RIGHT, kT},
            {TQ_SENSOR_COLOR_LEFT, kT}};
}

// Every sensor type 0..12 of the context: the schema lines of each non-empty processor.
Signature signatureOf(const ContextPtr& context) {
    // A null schema marks a processor without a chain and must come with the null-pointer error.
    // Only processors that have a chain enter the map, so a device without chains gives an empty
    // signature.
    Signature signature;
    for (int sensor = 0; sensor <= kLastSensorType; ++sensor) {
        ProcessorPtr processor = processorFor(context, sensor);
        EXPECT_TRUE(processor) << "a valid context always hands out a processor handle";
        ErrorSlot error;
        const char* schema = tq_frame_processor_get_config_schema(processor.get(), &error);
        if (schema != nullptr) {
            signature[sensor] = schemaLines(processor.get());
        } else {
            EXPECT_EQ(error.message(), "NULL pointer passed for argument");
        }
    }
    return signature;
}

Signature signatureOf(uint16_t vid, uint16_t pid) {
    ContextPtr context = registerDevice(vid, pid);
    EXPECT_TRUE(context);
    return context ? signatureOf(context) : Signature{};
}

void setTable(int32_t deviceType, const std::vector<uint16_t>& vidPidPairs, uint64_t size) {
    ErrorSlot error;
    // data is the vid/pid pairs as raw bytes, and size counts bytes, so one pair is 4 and two
    // pairs are 8.
    tq_set_device_info_data(deviceType, reinterpret_cast<const uint8_t*>(vidPidPairs.data()), size, &error);
    EXPECT_FALSE(error) << error.message();
}

TEST(DeviceChains, EachFixedProductGetsTheChainsOfItsClass) {
    struct Case {
        const char* name;
        uint16_t pid;
        Signature expected;
    };
    // The numeric keys are sensor types in the same order as the first case: 1 IR, 2 colour, 3
    // depth, 6 and 7 left and right IR. Poplar and Maple create the noise filter off, Maple has no
    // alignment, Juniper has no noise filter, and an unknown product id gets nothing.
    const Case cases[] = {
        {"Spruce",
         0x0670,
         {{TQ_SENSOR_IR, kTPrime},
          {TQ_SENSOR_COLOR, kT},
          {TQ_SENSOR_DEPTH, chain({noise(true, {"200", "256", "1280", "800"}, false), disparity(), alignment(), kT})},
          {TQ_SENSOR_IR_LEFT, kTPrime},
          {TQ_SENSOR_IR_RIGHT, kTPrime}}},
        {"Spruce, last listed",
         0x0673,
         {{1, kTPrime}, {2, kT}, {3, chain({noise(true, {"200", "256", "1280", "800"}, false), disparity(), alignment(), kT})}, {6, kTPrime}, {7, kTPrime}}},
        {"Birch before Spruce", 0x0671, birch()},
        {"Hazel", 0x0660, {{1, kTPrime}, {2, kT}, {3, chain({noise(true, {"1000", "256", "800", "600"}, false), disparity(), alignment(), kT})}}},
        {"Poplar", 0x0669, {{1, kT}, {2, kT}, {3, chain({noise(false, {"50", "10", "640", "576"}, false), alignment(), kT})}}},
        {"Poplar, second product", 0x06C0, {{1, kT}, {2, kT}, {3, chain({noise(false, {"50", "10", "640", "576"}, false), alignment(), kT})}}},
        {"Maple", 0x066B, {{1, kT}, {2, kT}, {3, chain({noise(false, {"50", "10", "640", "576"}, false), kT})}}},
        {"Juniper", 0x0809, {{1, kTPrime}, {2, kT}, {3, chain({disparity(), alignment(), kT})}}},
        {"SpecialOpenNI", 0x0659, {{1, kT}, {2, kT}, {3, chain({noise(true, {"400", "256", "1280", "800"}, false), libraryDisparity(), alignment(), kT})}}},
        {"SpecialOpenNI, another product", 0x06A6, {{1, kT}, {2, kT}, {3, chain({noise(true, {"400", "256", "1280", "800"}, false), libraryDisparity(), alignment(), kT})}}},
        {"SpecialOpenNIMax", 0x069A, {{1, kT}, {2, kT}, {3, chain({noise(true, {"400", "256", "1280", "800"}, false), outliersOff(), libraryDisparity(), alignment(), kT})}}},
        {"SpecialOpenNIMax, last listed", 0x06AA, {{1, kT}, {2, kT}, {3, chain({noise(true, {"400", "256", "1280", "800"}, false), outliersOff(), libraryDisparity(), alignment(), kT})}}},
        {"NormalOpenNI", 0x069D, {{1, kT}, {2, kT}, {3, chain({noise(true, {"480", "512", "640", "480"}, false), disparity(), alignment(), kT})}}},
        {"Rowan",
         0x0845,
         {{2, kT}, {3, chain({noise(true, {"80", "256", "848", "480"}, false), disparity(), alignment(), d2dCorrection(), kT})}, {6, kT}, {7, kT}, {11, kT}, {12, kT}}},
        {"unknown product", 0x0001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signatureOf(kMakerVid, c.pid), c.expected);
    }
}

// An unknown vendor still gets a context and processor handles, even for sensor type 13 past the
// scanned range, but none of them has a chain.
TEST(DeviceChains, AnotherVendorsProductRegistersWithoutChains) {
    ContextPtr context = registerDevice(0x1234, 0x0660);
    ASSERT_TRUE(context) << "an unknown device is registered all the same";
    EXPECT_EQ(signatureOf(context), Signature{});
    ProcessorPtr beyondTheTypes = processorFor(context, 13);
    EXPECT_TRUE(beyondTheTypes);
}

// Raw frames: a chain that starts with an unpacker hands a packed frame to it, and the 16-bit frame it
// makes goes on through the chain's tail; a chain without one hands it to the geometric filters, which
// refuse it.
TEST(DeviceChains, ChainsWithAnUnpackerTakePackedFrames) {
    struct Case {
        const char* name;
        uint16_t pid;
        int sensor;
        bool unpacks;
    };
    const Case cases[] = {
        {"Spruce IR", 0x0670, TQ_SENSOR_IR, true},           {"Hazel IR", 0x0660, TQ_SENSOR_IR, true},
        {"Juniper IR", 0x0808, TQ_SENSOR_IR, false},         {"Poplar IR", 0x0669, TQ_SENSOR_IR, false},
        {"SpecialOpenNI IR", 0x065A, TQ_SENSOR_IR, true},    {"NormalOpenNI IR", 0x060E, TQ_SENSOR_IR, true},
        {"Rowan IR left", 0x0841, TQ_SENSOR_IR_LEFT, true},  {"Rowan colour", 0x0841, TQ_SENSOR_COLOR, false},
        {"Birch IR left", 0x0671, TQ_SENSOR_IR_LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextPtr context = registerDevice(kMakerVid, c.pid);
        ProcessorPtr processor = processorFor(context, c.sensor);
        // A 3 x 2 packed Y10 frame with unknown pixel type, its bytes filled by the helper.
        FramePtr packed = makeFrame(TQ_FRAME_IR, TQ_FORMAT_Y10, TQ_PIXEL_TYPE_UNKNOWN, 3, 2);
        ASSERT_TRUE(packed);
        ErrorSlot error;
        FramePtr out(tq_frame_processor_process_frame(processor.get(), packed.get(), &error));
        // Exactly one of a frame or an error comes back: the unpacked frame, or the geometric
        // filters' refusal.
        EXPECT_EQ(static_cast<bool>(out), c.unpacks) << error.message();
        EXPECT_EQ(static_cast<bool>(error), !c.unpacks);
        if (out) {
            // The frame's bytes 1, 8, 15, 22, 29, 36, 43, 50 read as one 10-bit stream, 3 x 2 pixels; the
            // tails of some chains mirror them.
            const std::vector<uint16_t> unpacked = {4, 128, 965, 541, 144, 691};
            const std::vector<uint16_t> mirrored = {965, 128, 4, 691, 144, 541};
            const std::vector<uint16_t> got = pixelsOf(out.get());
            // Whether the chain's tail mirrors the frame depends on the product, so either pixel
            // order passes.
            EXPECT_TRUE(got == unpacked || got == mirrored) << ::testing::PrintToString(got);
        }
    }
}

// Publishes every value of the chain as it stands, with the filters that read the stream profile a
// device's frames carry (which the small test images have not) switched off: the noise filter and the
// hardware depth correction.
void switchProfileReadersOff(FrameProcessorHandle* processor) {
    ErrorSlot error;
    publishValuesWith(processor, {{"NoiseRemovalFilter#255", "0"}, {"HardwareD2DCorrectionFilter#255", "0"}}, &error);
    EXPECT_FALSE(error) << error.message();
}

// With the profile readers switched off, the remaining filters in these depth chains leave a 3 x 2
// D2D depth image as it was, apart from Spruce's shift.
TEST(DeviceChains, DepthChainsKeepTheImageWithTheirProfileReadersOff) {
    for (const uint16_t pid : {0x0670, 0x0660, 0x0808, 0x069A, 0x0840}) {
        SCOPED_TRACE(pid);
        ContextPtr context = registerDevice(kMakerVid, pid);
        ProcessorPtr processor = processorFor(context, TQ_SENSOR_DEPTH);
        switchProfileReadersOff(processor.get());
        FramePtr depth = makeImage(TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH);
        ErrorSlot error;
        FramePtr out(tq_frame_processor_process_frame(processor.get(), depth.get(), &error));
        ASSERT_TRUE(out) << error.message();
        EXPECT_FALSE(error);
        EXPECT_NE(out.get(), depth.get());
        // Spruce's depth chain starts with the pixel-offset fix, which drops the two low bits of each value.
        std::vector<uint16_t> expected = kImage;
        if (pid == 0x0670) {
            // For example, a value of 8 becomes 2.
            for (uint16_t& v : expected) v = static_cast<uint16_t>(v >> 2);
        }
        EXPECT_EQ(pixelsOf(out.get()), expected);
    }
}

// Types 0, 3 and 6 fill the Alder, Cedar and Birch tables. Only the low 16 bits of the type and
// the low 32 bits of the size are read. A size of 6 covers one whole pair and ignores the rest,
// and type 5 classifies nothing. A table entry also reclassifies a product id from the fixed list.
TEST(DeviceChains, RunTimeTablesClassifyTheirDevicesWhateverTheVendor) {
    // Each case uses identifiers of its own: the tables are global to the library.
    struct Case {
        const char* name;
        int32_t deviceType;
        std::vector<uint16_t> pairs;  // vid, pid, vid, pid, ...
        uint64_t size;
        std::vector<std::pair<uint16_t, uint16_t>> devices;
        Signature expected;
    };
    const Case cases[] = {
        {"two Alder devices, one a known NormalOpenNI product",
         0,
         {0x1111, 0x0001, kMakerVid, 0x0657},
         8,
         {{0x1111, 0x0001}, {kMakerVid, 0x0657}},
         alder()},
        {"Cedar", 3, {0x1111, 0x0002}, 4, {{0x1111, 0x0002}}, cedar()},
        {"Birch", 6, {0x1111, 0x0003}, 4, {{0x1111, 0x0003}}, birch()},
        {"only the low 16 bits of the type count", 0x10003, {0x1111, 0x0004}, 4, {{0x1111, 0x0004}}, cedar()},
        {"only the low 32 bits of the size count",
         6,
         {0x1111, 0x0005},
         (uint64_t{1} << 32) + 4,
         {{0x1111, 0x0005}},
         birch()},
        {"size 6 reads one identifier", 6, {0x1111, 0x0006, 0x1111, 0x0007}, 6, {{0x1111, 0x0006}}, birch()},
        {"... and not the second", 6, {0x1111, 0x0008, 0x1111, 0x0009}, 6, {{0x1111, 0x0009}}, {}},
        {"type 5 changes nothing", 5, {0x1111, 0x000A}, 4, {{0x1111, 0x000A}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTable(c.deviceType, c.pairs, c.size);
        for (const auto& [vid, pid] : c.devices) {
            EXPECT_EQ(signatureOf(vid, pid), c.expected) << std::hex << vid << ":" << pid;
        }
    }
}

// Precedence shown by the sequence: the Cedar table overrides the Birch one for the same pair, and
// the Alder table overrides both.
TEST(DeviceChains, AlderTableTakesPrecedenceOverCedarAndBirch) {
    const std::vector<uint16_t> id = {0x2222, 0x0001};
    setTable(6, id, 4);
    EXPECT_EQ(signatureOf(0x2222, 0x0001), birch());
    setTable(3, id, 4);
    EXPECT_EQ(signatureOf(0x2222, 0x0001), cedar());
    setTable(0, id, 4);
    EXPECT_EQ(signatureOf(0x2222, 0x0001), alder());
}

// Chains are fixed when a context is registered, so a later table change reaches only contexts
// registered after it.
TEST(DeviceChains, RegisteredContextsKeepTheirChainsWhenTablesChange) {
    ContextPtr before = registerDevice(0x3333, 0x0001);
    setTable(0, {0x3333, 0x0001}, 4);
    ContextPtr after = registerDevice(0x3333, 0x0001);
    EXPECT_EQ(signatureOf(before), Signature{});
    EXPECT_EQ(signatureOf(after), alder());
}

// Null data, a size of 0, and a size whose low 32 bits are 0 all fail with an invalid-value error
// whose args are empty, and the pair stays unclassified.
TEST(DeviceChains, SetDeviceInfoDataRefusesMissingData) {
    const std::vector<uint16_t> id = {0x4444, 0x0001};
    struct Case {
        const char* name;
        const uint8_t* data;
        uint64_t size;
    };
    const Case cases[] = {
        {"null data", nullptr, 4},
        {"size 0", reinterpret_cast<const uint8_t*>(id.data()), 0},
        {"low 32 bits of the size 0", reinterpret_cast<const uint8_t*>(id.data()), uint64_t{1} << 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        tq_set_device_info_data(0, c.data, c.size, &error);
        EXPECT_EQ(error.message(), "Fail to set device info data");
        EXPECT_EQ(error.function(), "tq_set_device_info_data");
        EXPECT_EQ(error.args(), "");
        EXPECT_EQ(error.type(), TQ_EXCEPTION_TYPE_INVALID_VALUE);
        EXPECT_EQ(tq_error_get_status(error.get()), TQ_STATUS_ERROR);
        EXPECT_EQ(signatureOf(0x4444, 0x0001), Signature{});
    }
}

// Every export that takes a handle answers a null one, or an empty processor, with the same error
// naming itself.
TEST(FrameProcessorExports, NullAndEmptyHandlesAreReportedByName) {
    // empty is a depth processor without a chain, from an unknown vendor. color is a working
    // processor, used to pass a null frame.
    ContextPtr unknown = registerDevice(0x1234, 0x0001);
    ProcessorPtr empty = processorFor(unknown, TQ_SENSOR_DEPTH);
    ASSERT_TRUE(empty);
    FramePtr frame = makeImage();
    ContextPtr hazel = registerDevice(kMakerVid, 0x0660);
    ProcessorPtr color = processorFor(hazel, TQ_SENSOR_COLOR);
    const char* values[] = {"0", "0", "0"};

    struct Case {
        const char* function;
        std::function<void(tq_error**)> call;
    };
    // One entry per refused call. The processor exports are checked both with a null handle and
    // with an empty processor where the case list has both.
    const std::vector<Case> cases = {
        {"tq_create_frame_processor_context",
         [](tq_error** e) { EXPECT_EQ(tq_create_frame_processor_context(nullptr, e), nullptr); }},
        {"tq_create_frame_processor",
         [](tq_error** e) { EXPECT_EQ(tq_create_frame_processor(nullptr, TQ_SENSOR_DEPTH, e), nullptr); }},
        {"tq_frame_processor_get_config_schema",
         [](tq_error** e) { EXPECT_EQ(tq_frame_processor_get_config_schema(nullptr, e), nullptr); }},
        {"tq_frame_processor_get_config_schema",
         [&](tq_error** e) { EXPECT_EQ(tq_frame_processor_get_config_schema(empty.get(), e), nullptr); }},
        {"tq_frame_processor_update_config",
         [&](tq_error** e) { tq_frame_processor_update_config(nullptr, 3, values, e); }},
        {"tq_frame_processor_update_config",
         [&](tq_error** e) { tq_frame_processor_update_config(empty.get(), 3, values, e); }},
        {"tq_frame_processor_process_frame",
         [&](tq_error** e) { EXPECT_EQ(tq_frame_processor_process_frame(nullptr, frame.get(), e), nullptr); }},
        {"tq_frame_processor_process_frame",
         [&](tq_error** e) { EXPECT_EQ(tq_frame_processor_process_frame(empty.get(), frame.get(), e), nullptr); }},
        {"tq_frame_processor_process_frame",
         [&](tq_error** e) { EXPECT_EQ(tq_frame_processor_process_frame(color.get(), nullptr, e), nullptr); }},
        {"tq_frame_processor_set_hardware_d2c_params",
         [&](tq_error** e) {
             tq_frame_processor_set_hardware_d2c_params(empty.get(), TQCameraIntrinsic{}, 0, 1.0f, 0, 0, 0, 0, false,
                                                        false, e);
         }},
        {"tq_frame_processor_set_pre_process_param",
         [&](tq_error** e) { tq_frame_processor_set_pre_process_param(nullptr, tq_d2c_pre_process_param{}, e); }},
        {"tq_destroy_frame_processor", [](tq_error** e) { tq_destroy_frame_processor(nullptr, e); }},
        {"tq_destroy_frame_processor_context", [](tq_error** e) { tq_destroy_frame_processor_context(nullptr, e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ErrorSlot error;
        c.call(&error);
        EXPECT_EQ(error.message(), "NULL pointer passed for argument");
        EXPECT_EQ(error.function(), c.function);
        EXPECT_EQ(error.args(), "");
        EXPECT_EQ(error.type(), TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

TEST(FrameProcessorExports, AlignmentSettingsReachOnlyDepthProcessorsAndAreNoError) {
    ContextPtr context = registerDevice(kMakerVid, 0x0670);
    const TQCameraIntrinsic intrinsic{500.0f, 500.0f, 320.0f, 240.0f, 640, 480};
    const tq_d2c_pre_process_param param{1.0f, 5, 0, {0, 0, 0, 0}};
    for (const int sensor : {TQ_SENSOR_DEPTH, TQ_SENSOR_COLOR}) {
        SCOPED_TRACE(sensor);
        ProcessorPtr processor = processorFor(context, sensor);
        ErrorSlot error;
        // On both depth and colour processors these settings raise no error, and the processor
        // still returns a frame afterwards.
        tq_frame_processor_set_hardware_d2c_params(processor.get(), intrinsic, 1, 1.0f, 10, 0, 10, 0, false, false,
                                                   &error);
        tq_frame_processor_set_pre_process_param(processor.get(), param, &error);
        EXPECT_FALSE(error) << error.message();
        switchProfileReadersOff(processor.get());
        FramePtr frame = makeImage();
        FramePtr out(tq_frame_processor_process_frame(processor.get(), frame.get(), &error));
        EXPECT_TRUE(out) << error.message();
    }
}

TEST(FrameProcessorExports, AProcessorOutlivesItsContext) {
    ContextPtr context = registerDevice(kMakerVid, 0x0660);
    ProcessorPtr processor = processorFor(context, TQ_SENSOR_COLOR);
    context.reset();
    // The processor keeps working after its context is released. The first value switches the
    // colour tail's mirroring on, as the kMirrored result shows.
    const char* values[] = {"1", "0", "0"};
    ErrorSlot error;
    tq_frame_processor_update_config(processor.get(), 3, values, &error);
    FramePtr frame = makeImage();
    FramePtr out(tq_frame_processor_process_frame(processor.get(), frame.get(), &error));
    ASSERT_TRUE(out) << error.message();
    EXPECT_EQ(pixelsOf(out.get()), kMirrored);
}

TEST(FrameProcessorExports, CommitHash) {
    // The C++ call and the call compiled as C must return the same text.
    EXPECT_STREQ(tq_get_commit_hash(), "533448b");
    EXPECT_STREQ(framepipeCommitHashSeenFromC(), "533448b");
}

}  // namespace
