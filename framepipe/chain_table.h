// The filter chains of each device class, one per sensor type.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "framepipe/device_tables.h"
#include "framepipe/filter_config.h"

namespace framepipe {

// Sensor type (the host's TQSensorType number) to its chain, in processing order.
using SensorChains = std::map<int32_t, std::vector<FilterConfig>>;

// Empty for DeviceClass::None.
SensorChains chainsFor(deviceInfoConfig::DeviceClass deviceClass);

}  // namespace framepipe
