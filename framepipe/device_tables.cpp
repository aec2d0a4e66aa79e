/*
 * Maps a device's vendor and product ids to a device class. Three tables are filled at run time
 * and matched on both ids, so they can name any vendor. The other tables are fixed lists of
 * product ids that match only under kMakerVid. setRunTimeTable and classifyDevice share one mutex
 * over the run-time tables. Classification tries the run-time tables first, then the fixed lists
 * in a set order.
 */
#include "framepipe/device_tables.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace deviceInfoConfig {

// These start empty, so their classes match nothing until setRunTimeTable fills them.
std::vector<DeviceIdentifier> AlderDevPids;
std::vector<DeviceIdentifier> CedarDevPids;
std::vector<DeviceIdentifier> BirchDevPids;

const std::vector<uint16_t> SpruceDevPids = {0x0670, 0x0673, 0x0671};
const std::vector<uint16_t> HazelDevPids = {0x0660};
const std::vector<uint16_t> PoplarDevPids = {0x0669, 0x06C0};
const std::vector<uint16_t> MapleDevPids = {0x066B};
const std::vector<uint16_t> JuniperDevPids = {0x0808, 0x0809};
const std::vector<uint16_t> SpecialOpenNIDevPids = {0x0659, 0x065A, 0x065C, 0x065D, 0x069A, 0x069F,
                                                    0x06A7, 0x06A0, 0x06A6, 0x069E, 0x06AA};
// Each of these ids is also in the list above, and classifyDevice checks this list only after that
// one matches.
const std::vector<uint16_t> SpecialOpenNIMaxDevPids = {0x069A, 0x069E, 0x06AA};
const std::vector<uint16_t> NormalOpenNIDevPids = {0x060E, 0x0657, 0x065B, 0x065E, 0x069D};
const std::vector<uint16_t> RowanDevPids = {0x0840, 0x0841, 0x0842, 0x0843, 0x0845};

namespace {

// The run-time tables may be set while another thread registers a device.
std::mutex& runTimeTablesMutex() {
    // Built on first use, so the mutex exists before any caller locks it.
    static std::mutex mutex;
    return mutex;
}

bool contains(const std::vector<DeviceIdentifier>& table, uint16_t vid, uint16_t pid) {
    return std::any_of(table.begin(), table.end(),
                       [&](const DeviceIdentifier& id) { return id.vid == vid && id.pid == pid; });
}

bool contains(const std::vector<uint16_t>& table, uint16_t pid) {
    return std::find(table.begin(), table.end(), pid) != table.end();
}

}  // namespace

// Replaces the whole table, not adds to it. An unknown device type changes nothing and returns
// false.
bool setRunTimeTable(uint16_t deviceType, std::vector<DeviceIdentifier> ids) {
    std::lock_guard<std::mutex> lock(runTimeTablesMutex());
    switch (deviceType) {
        case kAlderDeviceType:
            AlderDevPids = std::move(ids);
            return true;
        case kCedarDeviceType:
            CedarDevPids = std::move(ids);
            return true;
        case kBirchDeviceType:
            BirchDevPids = std::move(ids);
            return true;
        default:
            return false;
    }
}

DeviceClass classifyDevice(uint16_t vid, uint16_t pid) {
    {
        std::lock_guard<std::mutex> lock(runTimeTablesMutex());
        if (contains(AlderDevPids, vid, pid)) {
            return DeviceClass::Alder;
        }
        if (contains(CedarDevPids, vid, pid)) {
            return DeviceClass::Cedar;
        }
        // This product is matched before the fixed lists are checked, so it is Birch even if a
        // fixed list also holds it.
        if ((vid == kMakerVid && pid == kBirchProductInSpruceList) || contains(BirchDevPids, vid, pid)) {
            return DeviceClass::Birch;
        }
    }
    // From here on only fixed lists are checked, and they match only the maker's vendor id.
    if (vid != kMakerVid) {
        return DeviceClass::None;
    }
    if (contains(SpruceDevPids, pid)) {
        return DeviceClass::Spruce;
    }
    if (contains(HazelDevPids, pid)) {
        return DeviceClass::Hazel;
    }
    if (contains(PoplarDevPids, pid)) {
        return DeviceClass::Poplar;
    }
    if (contains(MapleDevPids, pid)) {
        return DeviceClass::Maple;
    }
    if (contains(JuniperDevPids, pid)) {
        return DeviceClass::Juniper;
    }
    if (contains(SpecialOpenNIDevPids, pid)) {
        // For example, 0x069A is in both lists and gives SpecialOpenNIMax, while 0x0659 gives
        // SpecialOpenNI.
        return contains(SpecialOpenNIMaxDevPids, pid) ? DeviceClass::SpecialOpenNIMax : DeviceClass::SpecialOpenNI;
    }
    if (contains(NormalOpenNIDevPids, pid)) {
        return DeviceClass::NormalOpenNI;
    }
    if (contains(RowanDevPids, pid)) {
        return DeviceClass::Rowan;
    }
    return DeviceClass::None;
}

}  // namespace deviceInfoConfig
