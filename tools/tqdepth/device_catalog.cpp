/*
 * Builds the tool's view of the library's device classes from the fixed kClasses table and the
 * library's product tables. deviceClasses makes one entry per class in kClasses order, each with
 * its chains, then files every listed product under the class classifyDevice gives it, keeping
 * each product once per class. The same table maps class names to run-time device types for
 * runTimeClassNamed, runTimeClassNames, runTimeDeviceTypeOf and enterInRunTimeTable; a type of -1
 * marks a class with no run-time table. sensorName turns host sensor numbers into words for
 * messages.
 */
#include "device_catalog.h"

#include <tequra/types.h>

#include <algorithm>
#include <cctype>

namespace tqdepth {

namespace {

using deviceInfoConfig::DeviceClass;

// One row per class: the enum value, the name shown and matched, and the run-time device type, or
// -1 when the class has none.
struct ClassName {
    DeviceClass id;
    const char* name;
    int runTimeDeviceType;
};

// Row order is the order deviceClasses returns and runTimeClassNames prints; rows with -1 are
// skipped by every run-time lookup below.
const ClassName kClasses[] = {
    {DeviceClass::Alder, "Alder", deviceInfoConfig::kAlderDeviceType},
    {DeviceClass::Cedar, "Cedar", deviceInfoConfig::kCedarDeviceType},
    {DeviceClass::Birch, "Birch", deviceInfoConfig::kBirchDeviceType},
    {DeviceClass::Spruce, "Spruce", -1},
    {DeviceClass::Hazel, "Hazel", -1},
    {DeviceClass::Poplar, "Poplar", -1},
    {DeviceClass::Maple, "Maple", -1},
    {DeviceClass::Juniper, "Juniper", -1},
    {DeviceClass::SpecialOpenNI, "SpecialOpenNI", -1},
    {DeviceClass::SpecialOpenNIMax, "SpecialOpenNIMax", -1},
    {DeviceClass::NormalOpenNI, "NormalOpenNI", -1},
    {DeviceClass::Rowan, "Rowan", -1},
};

// Every identifier some table lists. Each is then classified by the library's own rules, so a product
// listed in two tables (0x0671 among the Spruce products, the SpecialOpenNIMax subset) is shown under
// the class it actually gets.
std::vector<DeviceId> listedProducts() {
    // Pairs may repeat across tables; deviceClasses drops the repeats within a class.
    std::vector<DeviceId> ids;
    // These tables hold whole identifiers, each with its own vendor.
    for (const auto* table :
         {&deviceInfoConfig::AlderDevPids, &deviceInfoConfig::CedarDevPids, &deviceInfoConfig::BirchDevPids}) {
        for (const deviceInfoConfig::DeviceIdentifier& id : *table) {
            ids.push_back({id.vid, id.pid});
        }
    }
    // These tables hold product numbers only, so each is paired with kMakerVid.
    for (const auto* table :
         {&deviceInfoConfig::SpruceDevPids, &deviceInfoConfig::HazelDevPids, &deviceInfoConfig::PoplarDevPids,
          &deviceInfoConfig::MapleDevPids, &deviceInfoConfig::JuniperDevPids, &deviceInfoConfig::SpecialOpenNIDevPids,
          &deviceInfoConfig::SpecialOpenNIMaxDevPids, &deviceInfoConfig::NormalOpenNIDevPids,
          &deviceInfoConfig::RowanDevPids}) {
        for (const uint16_t pid : *table) {
            ids.push_back({deviceInfoConfig::kMakerVid, pid});
        }
    }
    return ids;
}

// Products are left empty here; chainsFor is asked for the class's chains on every call.
DeviceClassEntry entryFor(const ClassName& name) {
    DeviceClassEntry entry;
    entry.id = name.id;
    entry.name = name.name;
    entry.runTimeDeviceType = name.runTimeDeviceType;
    entry.chains = framepipe::chainsFor(name.id);
    return entry;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        // tolower takes the char as unsigned char because a negative value other than EOF is
        // undefined behaviour for it.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::vector<DeviceClassEntry> deviceClasses() {
    std::vector<DeviceClassEntry> classes;
    for (const ClassName& name : kClasses) {
        classes.push_back(entryFor(name));
    }
    for (const DeviceId& id : listedProducts()) {
        // The class comes from the library's rules, not from the table that listed the product.
        const DeviceClass found = deviceInfoConfig::classifyDevice(id.vid, id.pid);
        auto entry =
            std::find_if(classes.begin(), classes.end(), [&](const DeviceClassEntry& c) { return c.id == found; });
        // A class missing from kClasses, such as None, drops the product from the listing.
        if (entry == classes.end()) {
            continue;
        }
        // Linear scan, so a product listed in several tables still appears once under its class.
        const bool seen = std::any_of(entry->products.begin(), entry->products.end(),
                                      [&](const DeviceId& p) { return p.vid == id.vid && p.pid == id.pid; });
        if (!seen) {
            entry->products.push_back(id);
        }
    }
    return classes;
}

// The entry has no products filled; an unknown device yields a default entry whose id is None,
// which callers test.
DeviceClassEntry deviceClassOf(DeviceId device) {
    const DeviceClass found = deviceInfoConfig::classifyDevice(device.vid, device.pid);
    for (const ClassName& name : kClasses) {
        if (name.id == found) {
            return entryFor(name);
        }
    }
    return DeviceClassEntry{};
}

// Matches in any letter case but only among classes with a run-time type, and returns the table's
// spelling: "cedar" gives "Cedar"; empty means no match.
std::string runTimeClassNamed(const std::string& text) {
    for (const ClassName& name : kClasses) {
        if (name.runTimeDeviceType >= 0 && lowerCase(name.name) == lowerCase(text)) {
            return name.name;
        }
    }
    return "";
}

// Names of classes with a run-time type, joined by ", " in table order.
std::string runTimeClassNames() {
    std::string names;
    for (const ClassName& name : kClasses) {
        if (name.runTimeDeviceType >= 0) {
            names += (names.empty() ? "" : ", ") + std::string(name.name);
        }
    }
    return names;
}

// Exact, case-sensitive match, so callers pass the table's spelling, as runTimeClassNamed returns
// it.
int runTimeDeviceTypeOf(const std::string& className) {
    for (const ClassName& name : kClasses) {
        if (className == name.name) {
            return name.runTimeDeviceType;
        }
    }
    return -1;
}

void enterInRunTimeTable(const std::string& className, DeviceId device) {
    const int deviceType = runTimeDeviceTypeOf(className);
    // A class without a run-time type, or an unknown name, leaves the table alone without
    // complaint.
    if (deviceType >= 0) {
        deviceInfoConfig::setRunTimeTable(static_cast<uint16_t>(deviceType), {{device.vid, device.pid}});
    }
}

std::string sensorName(int sensor) {
    switch (sensor) {
        case TQ_SENSOR_IR:
            return "IR";
        case TQ_SENSOR_COLOR:
            return "colour";
        case TQ_SENSOR_DEPTH:
            return "depth";
        case TQ_SENSOR_ACCEL:
            return "accelerometer";
        case TQ_SENSOR_GYRO:
            return "gyroscope";
        case TQ_SENSOR_IR_LEFT:
            return "left IR";
        case TQ_SENSOR_IR_RIGHT:
            return "right IR";
        case TQ_SENSOR_RAW_PHASE:
            return "raw phase";
        case TQ_SENSOR_COLOR_LEFT:
            return "left colour";
        case TQ_SENSOR_CONFIDENCE:
            return "confidence";
        case TQ_SENSOR_COLOR_RIGHT:
            return "right colour";
        case TQ_SENSOR_IR_FLOOD:
            return "IR flood";
        // Any number not listed falls here: 99 gives "sensor 99".
        default:
            return "sensor " + std::to_string(sensor);
    }
}

}  // namespace tqdepth
