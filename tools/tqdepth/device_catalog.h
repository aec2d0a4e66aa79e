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

// The name of the class filled at run time whose name matches text in any letter case; empty when none.
std::string runTimeClassNamed(const std::string& text);

// "Alder, Cedar, Birch": the classes filled at run time.
std::string runTimeClassNames();

// The device type of tq_set_device_info_data that fills the run-time table of the named class; -1 when
// the class has none.
int runTimeDeviceTypeOf(const std::string& className);

// Enters the device in the tool's own copy of the run-time table of the class, so the tool names the
// class the library will find; the library's table is filled through its export.
void enterInRunTimeTable(const std::string& className, DeviceId device);

// "depth", "colour", ... for the host's sensor type numbers; "sensor N" for others.
std::string sensorName(int sensor);

}  // namespace tqdepth
