// The library's C interface: handles over shared owners of contexts and processors, each export behind
// the firewall that turns exceptions into error records named after it.
#include <cstring>
#include <memory>
#include <vector>

#include "framepipe/depth_frame_processor.h"
#include "framepipe/device_tables.h"
#include "framepipe/errors.h"
#include "framepipe/frame_processor_context.h"
#include "framepipe/frame_processor_exports.h"
#include "framepipe/guarded.h"

#ifndef FRAMEPIPE_COMMIT_HASH
#error "FRAMEPIPE_COMMIT_HASH must be the library's build identifier"
#endif

// What the host holds: one shared owner each. A processor handle may hold no processor when the
// device has no chain for its sensor type.
struct FrameProcessorContextHandle {
    // Created with make_shared in tq_create_frame_processor_context; deleting the handle drops
    // this share.
    std::shared_ptr<framepipe::FrameProcessorContext> context;
};

struct FrameProcessorHandle {
    // Empty when createFrameProcessor found no chain; every export that reads the processor then
    // reports the null-argument error through processorOf.
    std::shared_ptr<framepipe::IFrameProcessor> processor;
};

using framepipe::guarded;
using framepipe::guardedVoid;
using framepipe::reportError;

namespace {

// Shared by every null handle, frame and device check, so the message does not say which argument
// was null.
constexpr const char* kNullArgument = "NULL pointer passed for argument";
// Reported by tq_set_device_info_data only for a null buffer or a size whose low 32 bits are zero.
constexpr const char* kSetDeviceInfoFailed = "Fail to set device info data";
// Taken from the build definition, which the #error check above requires to exist.
constexpr const char* kCommitHash = FRAMEPIPE_COMMIT_HASH;

// The processor behind a handle, or null after reporting the null-pointer error for function.
framepipe::IFrameProcessor* processorOf(FrameProcessorHandle* handle, tq_error** error, const char* function) {
    // A handle that exists but holds no processor is treated the same as a null handle.
    if (handle == nullptr || !handle->processor) {
        reportError(error, kNullArgument, function);
        return nullptr;
    }
    return handle->processor.get();
}

// The sensor type as the number the caller passed: a C caller may pass any int through the enumeration.
int32_t sensorNumber(TQSensorType sensorType) {
    // Copying the bytes reads the value exactly as the caller passed it, with no conversion of the
    // enumeration; the static_assert keeps both four bytes wide.
    int32_t number = 0;
    static_assert(sizeof number == sizeof sensorType, "TQSensorType travels as a 32-bit integer");
    std::memcpy(&number, &sensorType, sizeof number);
    return number;
}

}  // namespace

extern "C" {

FrameProcessorContextHandle* tq_create_frame_processor_context(tq_device_t* device, tq_error** error) {
    constexpr const char* kFunction = "tq_create_frame_processor_context";
    return guarded(error, kFunction, static_cast<FrameProcessorContextHandle*>(nullptr),
                   [&]() -> FrameProcessorContextHandle* {
                       if (device == nullptr) {
                           reportError(error, kNullArgument, kFunction);
                           return nullptr;
                       }
                       // The context is made before the device is registered, so if registration
                       // fails the local shared pointer is its only owner and frees it;
                       // registerDeviceHandle receives the caller's slot directly, so any record
                       // it writes is what the caller sees.
                       auto context = std::make_shared<framepipe::FrameProcessorContext>();
                       if (!context->registerDeviceHandle(device, error)) {
                           return nullptr;
                       }
                       return new FrameProcessorContextHandle{std::move(context)};
                   });
}

FrameProcessorHandle* tq_create_frame_processor(FrameProcessorContextHandle* context, TQSensorType sensorType,
                                                tq_error** error) {
    constexpr const char* kFunction = "tq_create_frame_processor";
    return guarded(error, kFunction, static_cast<FrameProcessorHandle*>(nullptr), [&]() -> FrameProcessorHandle* {
        if (context == nullptr || !context->context) {
            reportError(error, kNullArgument, kFunction);
            return nullptr;
        }
        // Holding the handle in a unique_ptr frees it if createFrameProcessor throws; an empty
        // processor still yields a handle, not null.
        auto handle = std::make_unique<FrameProcessorHandle>();
        handle->processor = context->context->createFrameProcessor(sensorNumber(sensorType));
        return handle.release();
    });
}

const char* tq_frame_processor_get_config_schema(FrameProcessorHandle* processor, tq_error** error) {
    constexpr const char* kFunction = "tq_frame_processor_get_config_schema";
    return guarded(error, kFunction, static_cast<const char*>(nullptr), [&]() -> const char* {
        framepipe::IFrameProcessor* p = processorOf(processor, error, kFunction);
        // A null processor has already been reported by processorOf, so the null result carries
        // that record.
        return p != nullptr ? p->getConfigSchema(error) : nullptr;
    });
}

void tq_frame_processor_update_config(FrameProcessorHandle* processor, uint8_t count, const char** values,
                                      tq_error** error) {
    constexpr const char* kFunction = "tq_frame_processor_update_config";
    guardedVoid(error, kFunction, [&] {
        if (framepipe::IFrameProcessor* p = processorOf(processor, error, kFunction)) {
            p->updateConfig(count, values, error);
        }
    });
}

tq_frame_t* tq_frame_processor_process_frame(FrameProcessorHandle* processor, tq_frame_t* frame, tq_error** error) {
    constexpr const char* kFunction = "tq_frame_processor_process_frame";
    return guarded(error, kFunction, static_cast<tq_frame_t*>(nullptr), [&]() -> tq_frame_t* {
        framepipe::IFrameProcessor* p = processorOf(processor, error, kFunction);
        if (p == nullptr) {
            return nullptr;
        }
        // Checked after the handle, so a bad handle returns before the frame is looked at.
        if (frame == nullptr) {
            reportError(error, kNullArgument, kFunction);
            return nullptr;
        }
        return p->process(frame, error);
    });
}

void tq_frame_processor_set_hardware_d2c_params(FrameProcessorHandle* processor, TQCameraIntrinsic intrinsic,
                                                uint8_t mode, float scale, int16_t left, int16_t top, int16_t right,
                                                int16_t bottom, bool first, bool second, tq_error** error) {
    constexpr const char* kFunction = "tq_frame_processor_set_hardware_d2c_params";
    guardedVoid(error, kFunction, [&] {
        // For a null or empty handle processorOf reports the error and dynamic_cast of the null
        // pointer yields null, so nothing else runs.
        framepipe::IFrameProcessor* p = processorOf(processor, error, kFunction);
        // Only the depth processor has alignment filters; the others have nothing to do with the settings.
        if (auto* depth = dynamic_cast<framepipe::DepthFrameProcessor*>(p)) {
            depth->setHardwareD2CParams(intrinsic, mode, scale, left, top, right, bottom, first, second);
        }
    });
}

void tq_frame_processor_set_pre_process_param(FrameProcessorHandle* processor, tq_d2c_pre_process_param param,
                                              tq_error** error) {
    constexpr const char* kFunction = "tq_frame_processor_set_pre_process_param";
    guardedVoid(error, kFunction, [&] {
        framepipe::IFrameProcessor* p = processorOf(processor, error, kFunction);
        // Non-depth processors are left alone with no record, just as for the alignment settings
        // above.
        if (auto* depth = dynamic_cast<framepipe::DepthFrameProcessor*>(p)) {
            depth->setPreProcessParam(param);
        }
    });
}

void tq_destroy_frame_processor(FrameProcessorHandle* processor, tq_error** error) {
    constexpr const char* kFunction = "tq_destroy_frame_processor";
    guardedVoid(error, kFunction, [&] {
        if (processor == nullptr) {
            reportError(error, kNullArgument, kFunction);
            return;
        }
        // Deleting the handle drops its share of the processor; the processor itself ends only
        // when no other share remains.
        delete processor;
    });
}

void tq_destroy_frame_processor_context(FrameProcessorContextHandle* context, tq_error** error) {
    constexpr const char* kFunction = "tq_destroy_frame_processor_context";
    guardedVoid(error, kFunction, [&] {
        if (context == nullptr) {
            reportError(error, kNullArgument, kFunction);
            return;
        }
        // Drops the handle's share of the context; processors made from it are separate handles
        // and are not destroyed here.
        delete context;
    });
}

void tq_set_device_info_data(int32_t deviceType, const uint8_t* data, uint64_t size, tq_error** error) {
    constexpr const char* kFunction = "tq_set_device_info_data";
    guardedVoid(error, kFunction, [&] {
        // Only the low 32 bits of the size count, and only whole identifiers are read.
        const uint32_t bytes = static_cast<uint32_t>(size);
        // Example: a size of 0x100000000 truncates to 0 bytes and fails here, while a size of 3
        // passes this check but yields no identifier.
        if (data == nullptr || bytes == 0) {
            reportError(error, kSetDeviceInfoFailed, kFunction);
            return;
        }
        // Ten bytes give two identifiers and the last two bytes are ignored; one to three bytes
        // give an empty vector, which still goes to setRunTimeTable and, for a known type, empties
        // that table.
        std::vector<deviceInfoConfig::DeviceIdentifier> ids(bytes / sizeof(deviceInfoConfig::DeviceIdentifier));
        if (!ids.empty()) {
            // memcpy copies the raw bytes into the packed four-byte identifiers, so vid and pid
            // are read in the machine's byte order; the empty check keeps memcpy from being called
            // with the data pointer of an empty vector.
            std::memcpy(ids.data(), data, ids.size() * sizeof(deviceInfoConfig::DeviceIdentifier));
        }
        // The type is cut to 16 bits, so 65539 selects the same table as 3; types other than 0, 3
        // and 6 change no table and leave the caller's slot untouched.
        deviceInfoConfig::setRunTimeTable(static_cast<uint16_t>(deviceType), std::move(ids));
    });
}

const char* tq_get_commit_hash(void) {
    // Not wrapped in guarded since returning a constant cannot throw; the pointer has static
    // storage and the caller must not free it.
    return kCommitHash;
}

}  // extern "C"
