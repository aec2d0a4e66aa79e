/*
 * Ties one device to its filter chains. registerDeviceHandle reads the host's information record
 * for the device, classifies the device by its vendor and product ids, and keeps that class's
 * chains. createFrameProcessor then builds a processor from one of those chains, handing it the
 * stored record. Until registration succeeds the chain map is empty, so every processor request
 * returns null. The context owns the record and deletes it on destruction.
 */
#include "framepipe/frame_processor_context.h"

#include "framepipe/basic_frame_processor.h"
#include "framepipe/depth_frame_processor.h"
#include "framepipe/device_tables.h"
#include "framepipe/errors.h"
#include "framepipe/filter_factory.h"
#include "tequra/device.h"

namespace framepipe {

FrameProcessorContext::FrameProcessorContext() : factory_(FilterFactory::getInstance()) {}

FrameProcessorContext::~FrameProcessorContext() {
    if (deviceInfo_ != nullptr) {
        // Errors from deleting the record at teardown are discarded; there is no caller left to
        // receive them.
        LocalError ignored;
        tq_delete_device_info(deviceInfo_, ignored.out());
    }
}

bool FrameProcessorContext::registerDeviceHandle(tq_device_t* device, tq_error** error) {
    LocalError hostError;
    tq_device_info_t* info = tq_device_get_device_info(device, hostError.out());
    if (hostError.failed()) {
        // The host may return a record even while reporting failure, so it is released here rather
        // than leaked.
        if (info != nullptr) {
            LocalError ignored;
            tq_delete_device_info(info, ignored.out());
        }
        hostError.handTo(error);
        return false;
    }
    // Stored before the id reads, so the destructor still releases the record when either read
    // fails.
    deviceInfo_ = info;
    const int pid = tq_device_info_get_pid(deviceInfo_, hostError.out());
    if (hostError.failed()) {
        hostError.handTo(error);
        return false;
    }
    const int vid = tq_device_info_get_vid(deviceInfo_, hostError.out());
    if (hostError.failed()) {
        hostError.handTo(error);
        return false;
    }
    // The ids arrive as int and are narrowed to 16 bits for classification.
    chains_ = chainsFor(deviceInfoConfig::classifyDevice(static_cast<uint16_t>(vid), static_cast<uint16_t>(pid)));
    return true;
}

std::shared_ptr<IFrameProcessor> FrameProcessorContext::createFrameProcessor(int32_t sensorType) const {
    const auto chain = chains_.find(sensorType);
    // An absent chain and an empty one both give null, so no processor ever runs an empty chain.
    if (chain == chains_.end() || chain->second.empty()) {
        return nullptr;
    }
    switch (sensorType) {
        case TQ_SENSOR_IR:
        case TQ_SENSOR_COLOR:
        case TQ_SENSOR_IR_LEFT:
        case TQ_SENSOR_IR_RIGHT:
        case TQ_SENSOR_COLOR_LEFT:
        case TQ_SENSOR_COLOR_RIGHT:
        case TQ_SENSOR_IR_FLOOD:
            return std::make_shared<BasicFrameProcessor>(deviceInfo_, chain->second);
        case TQ_SENSOR_DEPTH:
            return std::make_shared<DepthFrameProcessor>(deviceInfo_, chain->second);
        // A sensor type that has a chain but no processor kind here also yields null.
        default:
            return nullptr;
    }
}

}  // namespace framepipe
