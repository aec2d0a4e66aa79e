// Which devices the library knows, by USB identifiers: three tables the host fills at run time and the
// fixed product lists of the maker's own vendor identifier.
#pragma once

#include <cstdint>
#include <vector>

namespace deviceInfoConfig {

// One (vid, pid) pair; also the element layout of the buffer given to tq_set_device_info_data.
struct DeviceIdentifier {
    uint16_t vid;
    uint16_t pid;
};
static_assert(sizeof(DeviceIdentifier) == 4, "a device identifier is two 16-bit values without padding");

// The vendor identifier the fixed product lists belong to.
constexpr uint16_t kMakerVid = 0x2BC5;
// Listed among the Spruce products, but served by the Birch chains.
constexpr uint16_t kBirchProductInSpruceList = 0x0671;

// Device types of tq_set_device_info_data that select a run-time table.
constexpr uint16_t kAlderDeviceType = 0;
constexpr uint16_t kCedarDeviceType = 3;
constexpr uint16_t kBirchDeviceType = 6;

// Run-time tables, empty until the host sets them.
extern std::vector<DeviceIdentifier> AlderDevPids;
extern std::vector<DeviceIdentifier> CedarDevPids;
extern std::vector<DeviceIdentifier> BirchDevPids;

extern const std::vector<uint16_t> SpruceDevPids;
extern const std::vector<uint16_t> HazelDevPids;
extern const std::vector<uint16_t> PoplarDevPids;
extern const std::vector<uint16_t> MapleDevPids;
extern const std::vector<uint16_t> JuniperDevPids;
extern const std::vector<uint16_t> SpecialOpenNIDevPids;
extern const std::vector<uint16_t> SpecialOpenNIMaxDevPids;
extern const std::vector<uint16_t> NormalOpenNIDevPids;
extern const std::vector<uint16_t> RowanDevPids;

enum class DeviceClass {
    None,
    Alder,
    Cedar,
    Birch,
    Spruce,
    Hazel,
    Poplar,
    Maple,
    Juniper,
    SpecialOpenNI,
    SpecialOpenNIMax,
    NormalOpenNI,
    Rowan,
};

// Replaces the run-time table of deviceType with ids; false (nothing changed) for any other type.
bool setRunTimeTable(uint16_t deviceType, std::vector<DeviceIdentifier> ids);

// The class of the device, by the first rule that matches: the run-time tables first (any vendor),
// then the fixed lists of the maker's vendor identifier.
DeviceClass classifyDevice(uint16_t vid, uint16_t pid);

}  // namespace deviceInfoConfig
