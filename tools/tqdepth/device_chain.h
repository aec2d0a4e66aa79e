// One sensor's filter chain of a device, as libframepipe builds it for a registered device: a virtual
// device with the given identifiers, its frame-processor context and the processor for the sensor.
#pragma once

#include "alignment_file.h"
#include "chain_options.h"
#include "host_handles.h"

#include <framepipe/frame_processor_exports.h>

#include <memory>
#include <string>
#include <vector>

namespace tqdepth {

class DeviceChain {
public:
    // A std::runtime_error saying why when the device has no chain for the sensor. A runTimeClass names
    // the class (Alder, Cedar, Birch) whose run-time table the device is entered in first, through
    // tq_set_device_info_data as a host does; empty leaves the tables alone.
    DeviceChain(DeviceId device, int sensor, const std::string& runTimeClass = "");

    // The schema the chain publishes; empty when no filter publishes anything.
    const std::string& schema() const { return schema_; }

    // Configures the chain: each schema line keeps its published value unless a setting names its key.
    void apply(const std::vector<Setting>& settings);

    // Hands the alignment settings (and the pre-process parameter, when given) to the chain's alignment
    // processors; a chain without one takes them and does nothing.
    void align(const AlignmentSettings& settings);

    // A new frame owned by the caller; a std::runtime_error carrying the chain's error.
    FramePtr process(const tq_frame_t* frame);

private:
    struct DeviceDeleter {
        void operator()(tq_device_t* device) const noexcept;
    };
    struct ContextDeleter {
        void operator()(FrameProcessorContextHandle* context) const noexcept;
    };
    struct ProcessorDeleter {
        void operator()(FrameProcessorHandle* processor) const noexcept;
    };

    // Declared in the order of creation, so they are destroyed processor first.
    std::unique_ptr<tq_device_t, DeviceDeleter> device_;
    std::unique_ptr<FrameProcessorContextHandle, ContextDeleter> context_;
    std::unique_ptr<FrameProcessorHandle, ProcessorDeleter> processor_;
    std::string schema_;
    std::string name_;  // device and sensor, for messages
};

}  // namespace tqdepth
