// The devices libframepipe serves, read from the library's own device and chain tables: each device
// class with its products and its filter chain per sensor type.
#pragma once

#include "chain_options.h"

#include "framepipe/chain_table.h"
#include "framepipe/device_tables.h"

#include <string>
#include <vector>

namespace tqdepth {

struct DeviceClassEntry {
    deviceInfoConfig::DeviceClass id = deviceInfoConfig::DeviceClass::None;
    const char* name = "";
    // The products registered as this class today: the fixed lists, plus what the run-time table holds.
    std::vector<DeviceId> products;
    // The tq_set_device_info_data device type that fills this class's run-time table; -1 when it has none.
    int runTimeDeviceType = -1;
    framepipe::SensorChains chains;
};

// Every class the library knows, in the library's order.
std::vector<DeviceClassEntry> deviceClasses();

// The class a device registers as, by the library's own rules.
DeviceClassEntry deviceClassOf(DeviceId device);

// "depth", "colour", ... for the host's sensor type numbers; "sensor N" for others.
std::string sensorName(int sensor);

}  // namespace tqdepth
