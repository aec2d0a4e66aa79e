// One registered device: its information record, the chains its class gets, and a share of the
// library's filter registry so the library's own filters outlive no context that may still need them.
#pragma once

#include <memory>

#include "framepipe/chain_table.h"
#include "framepipe/frame_processor.h"
#include "tequra/types.h"

namespace framepipe {

class FilterFactory;

class FrameProcessorContext {
public:
    FrameProcessorContext();
    ~FrameProcessorContext();
    FrameProcessorContext(const FrameProcessorContext&) = delete;
    FrameProcessorContext& operator=(const FrameProcessorContext&) = delete;

    // Reads the device's identifiers and takes its class's chains. False, with the host's error in
    // error, when the information cannot be read; an unknown device registers with no chains.
    bool registerDeviceHandle(tq_device_t* device, tq_error** error);

    // The processor for sensorType, or empty when the device has no chain for it.
    std::shared_ptr<IFrameProcessor> createFrameProcessor(int32_t sensorType) const;

private:
    tq_device_info_t* deviceInfo_ = nullptr;
    SensorChains chains_;
    std::shared_ptr<FilterFactory> factory_;
};

}  // namespace framepipe
