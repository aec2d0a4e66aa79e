/*
 * Builds, for each device class, the filter chain of every sensor type that class has. Small
 * builders make slots: a host slot carries construction arguments, a library slot carries none.
 * Each slot also lists the schema items it publishes. join and assign put the slots together in
 * processing order. Every chain ends in the same mirror, flip and rotate tail. chainsFor builds a
 * fresh map on each call, so callers may change what they get.
 */
#include "framepipe/chain_table.h"

#include <initializer_list>
#include <utility>

#include "tequra/types.h"

namespace framepipe {

namespace {

using deviceInfoConfig::DeviceClass;
using Chain = std::vector<FilterConfig>;

constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;

// Each slot stores its arguments and schema item indices as given, in the order given.
FilterConfig slot(const char* name, uint32_t enable, uint32_t source, std::vector<const char*> arguments,
                  std::vector<uint8_t> schema) {
    FilterConfig config;
    config.name = name;
    config.enable = enable;
    config.source = source;
    config.arguments = std::move(arguments);
    config.schemaIndices = std::move(schema);
    return config;
}

FilterConfig host(const char* name, uint32_t enable, std::vector<const char*> arguments, std::vector<uint8_t> schema) {
    return slot(name, enable, kHostFilterSource, std::move(arguments), std::move(schema));
}

// Library slots never take construction arguments.
FilterConfig library(const char* name, uint32_t enable, std::vector<uint8_t> schema) {
    return slot(name, enable, kLibraryFilterSource, {}, std::move(schema));
}

// Raw-frame preparation: always on and never published.
FilterConfig frameUnpacker() {
    return host("FrameUnpacker", kOn, {}, {});
}
FilterConfig alderFrameUnpacker() {
    return host("AlderFrameUnpacker", kOn, {}, {});
}
FilterConfig larchDecompress() {
    return host("LarchDecompress", kOn, {}, {});
}
FilterConfig firPixelOffsetFix() {
    return host("FirPixelOffsetFix", kOn, {}, {});
}

FilterConfig disparityTransform() {
    // Publishes item 2 and the enable switch. The library variant below publishes the same two
    // items plus items 3 through 9.
    return host("DisparityTransform", kOn, {}, {2, enableSwitchIndex});
}
// The library's own disparity processor, publishing the items of the host filter it wraps.
FilterConfig libraryDisparityTransform() {
    return library("DisparityTransform", kOn, {2, enableSwitchIndex, 3, 4, 5, 6, 7, 8, 9});
}
FilterConfig hardwareD2CProcessor() {
    // Both alignment slots start disabled, and their only published item is the enable switch.
    return library("HardwareD2CProcessor", kOff, {enableSwitchIndex});
}
FilterConfig cedarHardwareD2CProcessor() {
    return library("CedarHardwareD2CProcessor", kOff, {enableSwitchIndex});
}
FilterConfig hardwareD2DCorrection() {
    return host("HardwareD2DCorrectionFilter", kOn, {}, {enableSwitchIndex});
}

FilterConfig noiseRemoval(uint32_t enable, std::vector<const char*> arguments, std::vector<uint8_t> schema) {
    return host("NoiseRemovalFilter", enable, std::move(arguments), std::move(schema));
}
// The wide list also publishes items 2 and 3; both lists publish the enable switch.
const std::vector<uint8_t> kNoiseItemsWide = {0, 1, 2, 3, enableSwitchIndex};
const std::vector<uint8_t> kNoiseItems = {0, 1, enableSwitchIndex};

// The geometric tail every chain ends with; T' has the mirror switched on.
Chain tail(uint32_t mirror) {
    // Rotate is always on and publishes item 0 but no enable switch. Mirror and flip publish only
    // their enable switches.
    return {host("FrameMirror", mirror, {}, {enableSwitchIndex}), host("FrameFlip", kOff, {}, {enableSwitchIndex}),
            host("FrameRotate", kOn, {}, {0})};
}
Chain tailT() {
    return tail(kOff);
}
Chain tailTPrime() {
    return tail(kOn);
}

// The head's elements are copied, since an initializer_list gives only const access. The tail is
// moved in after them.
Chain join(std::initializer_list<FilterConfig> head, Chain rest) {
    Chain chain(head);
    chain.insert(chain.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return chain;
}

// Each listed sensor gets its own copy of chain. A later assign for the same sensor replaces the
// earlier one.
void assign(SensorChains& chains, std::initializer_list<TQSensorType> sensors, const Chain& chain) {
    for (const TQSensorType sensor : sensors) {
        chains[sensor] = chain;
    }
}

// Unlike the other depth chains, this one uses the library's disparity transform. The Max variant
// inserts a disabled outlier filter, with argument "0", ahead of it.
Chain specialOpenNIDepth(bool withOutliers) {
    Chain head = {frameUnpacker(), noiseRemoval(kOn, {"400", "256", "1280", "800"}, kNoiseItems)};
    if (withOutliers) {
        head.push_back(host("DispOutliersFilter", kOff, {"0"}, {0, enableSwitchIndex}));
    }
    head.push_back(libraryDisparityTransform());
    head.push_back(hardwareD2CProcessor());
    Chain rest = tailT();
    // Appends the tail the same way join does, because the head here is grown step by step.
    head.insert(head.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return head;
}

}  // namespace

SensorChains chainsFor(DeviceClass deviceClass) {
    SensorChains chains;
    switch (deviceClass) {
        // No entries: a device of no known class gets no chains.
        case DeviceClass::None:
            break;
        case DeviceClass::Alder:
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            // The only depth chain besides Rowan's that ends its head with the depth-to-depth
            // correction after alignment. It is also the only chain that uses the Alder unpacker.
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({alderFrameUnpacker(), noiseRemoval(kOn, {"80", "256", "848", "480"}, kNoiseItemsWide),
                         disparityTransform(), hardwareD2CProcessor(), hardwareD2DCorrection()},
                        tailT()));
            assign(chains, {TQ_SENSOR_IR_LEFT, TQ_SENSOR_IR_RIGHT}, join({frameUnpacker()}, tailT()));
            break;
        case DeviceClass::Cedar:
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            // Seven slots in order: unpacker, noise removal, disparity, Cedar alignment, mirror,
            // flip, rotate. There is no depth-to-depth correction.
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({frameUnpacker(), noiseRemoval(kOn, {"240", "512", "1280", "960"}, kNoiseItemsWide),
                         disparityTransform(), cedarHardwareD2CProcessor()},
                        tailT()));
            assign(chains, {TQ_SENSOR_IR_LEFT, TQ_SENSOR_IR_RIGHT}, join({frameUnpacker()}, tailT()));
            break;
        case DeviceClass::Birch:
            assign(chains, {TQ_SENSOR_COLOR, TQ_SENSOR_IR_LEFT, TQ_SENSOR_IR_RIGHT, TQ_SENSOR_COLOR_LEFT}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({larchDecompress(), noiseRemoval(kOn, {"40", "512", "1280", "800"}, kNoiseItems),
                         disparityTransform(), hardwareD2CProcessor()},
                        tailT()));
            break;
        case DeviceClass::Spruce:
            // These infrared chains use the tail with the mirror switched on.
            assign(chains, {TQ_SENSOR_IR, TQ_SENSOR_IR_LEFT, TQ_SENSOR_IR_RIGHT},
                   join({frameUnpacker()}, tailTPrime()));
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({firPixelOffsetFix(), frameUnpacker(),
                         noiseRemoval(kOn, {"200", "256", "1280", "800"}, kNoiseItems), disparityTransform(),
                         hardwareD2CProcessor()},
                        tailT()));
            break;
        case DeviceClass::Hazel:
            assign(chains, {TQ_SENSOR_IR}, join({frameUnpacker()}, tailTPrime()));
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({frameUnpacker(), noiseRemoval(kOn, {"1000", "256", "800", "600"}, kNoiseItems),
                         disparityTransform(), hardwareD2CProcessor()},
                        tailT()));
            break;
        case DeviceClass::Poplar:
            assign(chains, {TQ_SENSOR_IR, TQ_SENSOR_COLOR}, tailT());
            // Noise removal starts disabled, and there is no unpacking or disparity transform
            // before alignment.
            assign(
                chains, {TQ_SENSOR_DEPTH},
                join({noiseRemoval(kOff, {"50", "10", "640", "576"}, kNoiseItems), hardwareD2CProcessor()}, tailT()));
            break;
        case DeviceClass::Maple:
            assign(chains, {TQ_SENSOR_IR, TQ_SENSOR_COLOR}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({noiseRemoval(kOff, {"50", "10", "640", "576"}, kNoiseItems)}, tailT()));
            break;
        case DeviceClass::Juniper:
            assign(chains, {TQ_SENSOR_IR}, tailTPrime());
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({frameUnpacker(), disparityTransform(), hardwareD2CProcessor()}, tailT()));
            break;
        case DeviceClass::SpecialOpenNI:
        case DeviceClass::SpecialOpenNIMax:
            assign(chains, {TQ_SENSOR_IR}, join({frameUnpacker()}, tailT()));
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            // The two classes share every chain except depth, which gains the outlier filter only
            // for the Max class.
            assign(chains, {TQ_SENSOR_DEPTH}, specialOpenNIDepth(deviceClass == DeviceClass::SpecialOpenNIMax));
            break;
        case DeviceClass::NormalOpenNI:
            assign(chains, {TQ_SENSOR_IR}, join({frameUnpacker()}, tailT()));
            assign(chains, {TQ_SENSOR_COLOR}, tailT());
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({frameUnpacker(), noiseRemoval(kOn, {"480", "512", "640", "480"}, kNoiseItems),
                         disparityTransform(), hardwareD2CProcessor()},
                        tailT()));
            break;
        case DeviceClass::Rowan:
            assign(chains, {TQ_SENSOR_COLOR, TQ_SENSOR_COLOR_RIGHT, TQ_SENSOR_IR_FLOOD}, tailT());
            // Same layout as Alder's depth chain, but with the plain unpacker and the narrow noise
            // item list.
            assign(chains, {TQ_SENSOR_DEPTH},
                   join({frameUnpacker(), noiseRemoval(kOn, {"80", "256", "848", "480"}, kNoiseItems),
                         disparityTransform(), hardwareD2CProcessor(), hardwareD2DCorrection()},
                        tailT()));
            assign(chains, {TQ_SENSOR_IR_LEFT, TQ_SENSOR_IR_RIGHT}, join({frameUnpacker()}, tailT()));
            break;
    }
    return chains;
}

}  // namespace framepipe
