/*
 * Wraps one sensor's frame processor of a virtual device made by the host library. The constructor
 * optionally enters the device in a class's run-time table, then creates device, context and
 * processor in turn, each from the one before, and reads the schema to prove the chain exists.
 * apply and align configure the processor; process runs frames through it. Host failures arrive as
 * HostError from hostCall and, where caught here, become std::runtime_error naming the device and
 * sensor.
 */
#include "device_chain.h"

#include "device_catalog.h"
#include "schema_values.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tqdepth {

namespace {

std::string chainName(DeviceId device, int sensor) {
    // The label used in this chain's error messages.
    return deviceIdText(device) + " sensor " + std::to_string(sensor) + " (" + sensorName(sensor) + ")";
}

// Why the library gave an empty processor, in the terms of its tables.
std::string noChainMessage(DeviceId device, int sensor) {
    // Classified by the library's own rules, so the message matches what the library did.
    const DeviceClassEntry entry = deviceClassOf(device);
    if (entry.id == deviceInfoConfig::DeviceClass::None) {
        return "device " + deviceIdText(device) + " is not a device the library knows (tqdepth devices lists them)";
    }
    std::string sensors;
    // Lists the sensors that do have chains, so the user can choose one of them.
    for (const auto& [type, chain] : entry.chains) {
        sensors += (sensors.empty() ? "" : ", ") + std::to_string(type) + " (" + sensorName(type) + ")";
    }
    // More than one chain picks "sensors", else "sensor".
    return "device " + deviceIdText(device) + " (" + entry.name + ") has no chain for sensor " +
           std::to_string(sensor) + " (" + sensorName(sensor) + "); it has chains for sensor" +
           (entry.chains.size() > 1 ? "s " : " ") + sensors;
}

// The library reads its run-time tables when a device is registered, so the device goes in before the
// context is made; the table then holds this device alone.
void registerRunTimeDevice(DeviceId device, const std::string& className) {
    const int deviceType = runTimeDeviceTypeOf(className);
    // Checked before any host call, so a class without a run-time table never reaches the library.
    if (deviceType < 0) {
        throw std::runtime_error("class " + className + " has no run-time device table");
    }
    const deviceInfoConfig::DeviceIdentifier id{device.vid, device.pid};
    // The identifier struct is handed over as its raw bytes, with its size as the length.
    uint8_t bytes[sizeof id];
    std::memcpy(bytes, &id, sizeof id);
    try {
        hostCall("tq_set_device_info_data",
                 [&](tq_error** e) { tq_set_device_info_data(deviceType, bytes, sizeof bytes, e); });
    } catch (const HostError& error) {
        throw std::runtime_error("cannot enter " + deviceIdText(device) + " as a " + className +
                                 " device: " + error.hostMessage());
    }
    // The tool's copy is changed only after the host call succeeded, since a refusal throws above.
    enterInRunTimeTable(className, device);
}

}  // namespace

void DeviceChain::DeviceDeleter::operator()(tq_device_t* device) const noexcept {
    // Any error the host reports while deleting is dropped: a deleter is noexcept and cannot pass
    // it on.
    tq_error* error = nullptr;
    tq_delete_device(device, &error);
    tq_delete_error(error);
}

void DeviceChain::ContextDeleter::operator()(FrameProcessorContextHandle* context) const noexcept {
    tq_error* error = nullptr;
    tq_destroy_frame_processor_context(context, &error);
    tq_delete_error(error);
}

void DeviceChain::ProcessorDeleter::operator()(FrameProcessorHandle* processor) const noexcept {
    tq_error* error = nullptr;
    tq_destroy_frame_processor(processor, &error);
    tq_delete_error(error);
}

DeviceChain::DeviceChain(DeviceId device, int sensor, const std::string& runTimeClass) {
    if (!runTimeClass.empty()) {
        registerRunTimeDevice(device, runTimeClass);
    }
    // Each handle is owned as soon as it exists, so a throw at a later step destroys the earlier
    // ones through their unique_ptrs.
    device_.reset(hostCall("tq_create_virtual_device", [&](tq_error** e) {
        return tq_create_virtual_device(device.vid, device.pid, "tqdepth", e);
    }));
    context_.reset(hostCall("tq_create_frame_processor_context",
                            [&](tq_error** e) { return tq_create_frame_processor_context(device_.get(), e); }));
    processor_.reset(hostCall("tq_create_frame_processor", [&](tq_error** e) {
        return tq_create_frame_processor(context_.get(), static_cast<TQSensorType>(sensor), e);
    }));
    // The library hands out an empty processor for a sensor without chain; only its first use says so.
    tq_error* error = nullptr;
    const char* schema = tq_frame_processor_get_config_schema(processor_.get(), &error);
    // An error or a null schema both count as a missing chain; the error is freed before throwing.
    if (error != nullptr || schema == nullptr) {
        tq_delete_error(error);
        throw std::runtime_error(noChainMessage(device, sensor));
    }
    schema_ = schema;
    name_ = chainName(device, sensor);
}

void DeviceChain::apply(const std::vector<Setting>& settings) {
    if (settings.empty()) {
        return;  // re-sending the published values could only round them
    }
    // Every published value is sent, changed or not; the count goes to the host as uint8_t, so
    // above 255 it would wrap (300 would send 44) and is refused instead.
    const std::vector<std::string> values = configValues(readSchema(schema_), settings);
    if (values.size() > std::numeric_limits<uint8_t>::max()) {
        throw std::runtime_error("the chain publishes " + std::to_string(values.size()) +
                                 " settings, more than one update can address");
    }
    // The pointers refer into values, which outlives the host call below.
    std::vector<const char*> texts;
    for (const std::string& value : values) {
        texts.push_back(value.c_str());
    }
    try {
        hostCall("tq_frame_processor_update_config", [&](tq_error** e) {
            tq_frame_processor_update_config(processor_.get(), static_cast<uint8_t>(texts.size()), texts.data(), e);
        });
    } catch (const HostError& error) {
        throw std::runtime_error("the chain of " + name_ + " refused the settings: " + error.hostMessage());
    }
}

void DeviceChain::align(const AlignmentSettings& a) {
    // The fields go to the host unchecked; the processor's error, if any, comes back as HostError.
    hostCall("tq_frame_processor_set_hardware_d2c_params", [&](tq_error** e) {
        tq_frame_processor_set_hardware_d2c_params(processor_.get(), a.intrinsic, a.mode, a.scale, a.left, a.top,
                                                   a.right, a.bottom, a.first, a.second, e);
    });
    // The pre-process parameter is sent only when given, so the chain's own value stays otherwise.
    if (a.preProcessGiven) {
        hostCall("tq_frame_processor_set_pre_process_param",
                 [&](tq_error** e) { tq_frame_processor_set_pre_process_param(processor_.get(), a.preProcess, e); });
    }
}

FramePtr DeviceChain::process(const tq_frame_t* frame) {
    // The processor takes its own reference on the input and never changes it.
    tq_frame_t* input = const_cast<tq_frame_t*>(frame);
    return FramePtr(hostCall("tq_frame_processor_process_frame", [&](tq_error** e) {
        return tq_frame_processor_process_frame(processor_.get(), input, e);
    }));
}

}  // namespace tqdepth
