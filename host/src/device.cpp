// Virtual devices: the stand-in host has no hardware, only USB identifiers and a name.
#include <cstdint>
#include <string>

#include "guarded.h"
#include "tequra/device.h"

namespace tequra_host {
namespace {

// The record behind a tq_device_info_t handle; a device keeps its own, and each info handed out is
// a separate copy.
struct DeviceInfo {
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::string name;
};

struct Device {
    DeviceInfo info;
};

// A handle is the object pointer itself, cast back; const is dropped so deleting and reading can
// share this helper.
Device& device_arg(const tq_device_t* device) {
    return *const_cast<Device*>(reinterpret_cast<const Device*>(require(device, "device")));
}

DeviceInfo& info_arg(const tq_device_info_t* info) {
    return *const_cast<DeviceInfo*>(reinterpret_cast<const DeviceInfo*>(require(info, "info")));
}

}  // namespace
}  // namespace tequra_host

using namespace tequra_host;

extern "C" {

// The name is copied, so the caller's buffer may be freed once this returns; a null name is stored
// as empty.
tq_device_t* tq_create_virtual_device(uint16_t vid, uint16_t pid, const char* name, tq_error** error) {
    return guarded(error, "tq_create_virtual_device", static_cast<tq_device_t*>(nullptr), [&] {
        auto* device = new Device{DeviceInfo{vid, pid, name ? name : ""}};
        return reinterpret_cast<tq_device_t*>(device);
    });
}

// Infos already handed out are copies and stay readable after the device is deleted.
void tq_delete_device(tq_device_t* device, tq_error** error) {
    guarded(error, "tq_delete_device", [&] { delete &device_arg(device); });
}

tq_device_info_t* tq_device_get_device_info(const tq_device_t* device, tq_error** error) {
    return guarded(error, "tq_device_get_device_info", static_cast<tq_device_info_t*>(nullptr), [&] {
        // The caller owns the record and may keep it after the device is gone.
        return reinterpret_cast<tq_device_info_t*>(new DeviceInfo(device_arg(device).info));
    });
}

// The 16-bit identifier is widened to int; 0 is also what a failure returns, so only the error
// slot tells the two apart.
int tq_device_info_get_vid(const tq_device_info_t* info, tq_error** error) {
    return guarded(error, "tq_device_info_get_vid", 0, [&] { return int{info_arg(info).vid}; });
}

int tq_device_info_get_pid(const tq_device_info_t* info, tq_error** error) {
    return guarded(error, "tq_device_info_get_pid", 0, [&] { return int{info_arg(info).pid}; });
}

// The text belongs to the info record and is valid only until tq_delete_device_info frees it.
const char* tq_device_info_get_name(const tq_device_info_t* info, tq_error** error) {
    return guarded(error, "tq_device_info_get_name", static_cast<const char*>(nullptr),
                   [&] { return info_arg(info).name.c_str(); });
}

void tq_delete_device_info(tq_device_info_t* info, tq_error** error) {
    guarded(error, "tq_delete_device_info", [&] { delete &info_arg(info); });
}

}  // extern "C"
