// Owners and builders for driving libframepipe as a host does: devices, contexts and processors through
// the exports, frames of a chosen format and pixel type, and the schema lines a chain publishes.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framepipe/frame_processor_exports.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace fptest {

struct ContextDeleter {
    void operator()(FrameProcessorContextHandle* context) const {
        tq_error* error = nullptr;
        tq_destroy_frame_processor_context(context, &error);
        tq_delete_error(error);
    }
};
using ContextPtr = std::unique_ptr<FrameProcessorContextHandle, ContextDeleter>;

struct ProcessorDeleter {
    void operator()(FrameProcessorHandle* processor) const {
        tq_error* error = nullptr;
        tq_destroy_frame_processor(processor, &error);
        tq_delete_error(error);
    }
};
using ProcessorPtr = std::unique_ptr<FrameProcessorHandle, ProcessorDeleter>;

// Registers a virtual device with these identifiers; the device itself is gone again on return (the
// context keeps its own copy of the device information).
inline ContextPtr registerDevice(uint16_t vid, uint16_t pid) {
    tq_error* error = nullptr;
    tq_device_t* device = tq_create_virtual_device(vid, pid, "test device", &error);
    ContextPtr context(device != nullptr ? tq_create_frame_processor_context(device, &error) : nullptr);
    tq_delete_device(device, &error);
    tq_delete_error(error);
    return context;
}

inline ProcessorPtr processorFor(const ContextPtr& context, int sensorType) {
    tq_error* error = nullptr;
    ProcessorPtr processor(tq_create_frame_processor(context.get(), static_cast<TQSensorType>(sensorType), &error));
    tq_delete_error(error);
    return processor;
}

// The lines of a processor's schema; a processor without a schema has none.
inline std::vector<std::string> schemaLines(FrameProcessorHandle* processor) {
    tq_error* error = nullptr;
    const char* text = tq_frame_processor_get_config_schema(processor, &error);
    tq_delete_error(error);
    std::vector<std::string> lines;
    if (text == nullptr) {
        return lines;
    }
    std::string rest(text);
    for (size_t end = rest.find('\n'); end != std::string::npos; end = rest.find('\n')) {
        lines.push_back(rest.substr(0, end));
        rest.erase(0, end + 1);
    }
    if (!rest.empty()) {
        lines.push_back(rest);
    }
    return lines;
}

// The value field of one schema line (its sixth field), without the blank after the comma.
inline std::string schemaValue(const std::string& line) {
    size_t at = 0;
    for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = line.find(',', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos) {
        return "";
    }
    std::string value = line.substr(at, line.find(',', at) - at);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// Publishes every value of the processor's schema as it stands, except the lines whose keys (filter name,
// '#', index) are in overrides, which take the given texts.
inline void publishValuesWith(FrameProcessorHandle* processor, const std::map<std::string, std::string>& overrides,
                              tq_error** error) {
    std::vector<std::string> values;
    for (const std::string& line : schemaLines(processor)) {
        const auto override = overrides.find(line.substr(0, line.find(',')));
        if (override != overrides.end()) {
            values.push_back(override->second);
            continue;
        }
        values.push_back(schemaValue(line));
    }
    std::vector<const char*> argv;
    for (const std::string& value : values) argv.push_back(value.c_str());
    tq_frame_processor_update_config(processor, static_cast<uint8_t>(argv.size()), argv.data(), error);
}

inline std::string enableSwitchLine(const std::string& name, bool on) {
    return name + "#255, boolean, 0, 1, 1, " + (on ? "1" : "0") + ", " + name + " enable switch";
}

// FrameRotate's only item as a chain publishes it, at its starting value 0.
inline const std::string kRotateLine = "FrameRotate#0, integer, 0, 270, 90, 0, rotation angle in degrees, clockwise";

// The geometric tail every device chain ends with, mirror off (T) or on (T').
inline std::vector<std::string> tailLines(bool mirrorOn) {
    return {enableSwitchLine("FrameMirror", mirrorOn), enableSwitchLine("FrameFlip", false), kRotateLine};
}

// A video frame of the given type, format and pixel type; 16-bit formats carry pixels, packed ones
// carry a byte pattern.
inline tqtest::FramePtr makeFrame(TQFrameType type, TQFormat format, TQPixelType pixelType, uint32_t width,
                                  uint32_t height, const std::vector<uint16_t>& pixels = {}) {
    tq_error* error = nullptr;
    tqtest::FramePtr frame(tq_create_video_frame(type, format, width, height, 0, &error));
    if (frame) {
        tq_video_frame_set_pixel_type(frame.get(), pixelType, &error);
        uint8_t* data = tq_frame_get_data(frame.get(), &error);
        const uint32_t size = tq_frame_get_data_size(frame.get(), &error);
        if (data != nullptr && !pixels.empty() && size == pixels.size() * sizeof(uint16_t)) {
            std::memcpy(data, pixels.data(), size);
        } else if (data != nullptr) {
            for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        }
    }
    if (error != nullptr) {
        tq_delete_error(error);
        return nullptr;
    }
    return frame;
}

// A 3 x 2 image and what the host's geometric filters make of it.
inline const std::vector<uint16_t> kImage = {1, 2, 3, 4, 5, 6};
inline const std::vector<uint16_t> kMirrored = {3, 2, 1, 6, 5, 4};
inline const std::vector<uint16_t> kFlipped = {4, 5, 6, 1, 2, 3};
inline const std::vector<uint16_t> kRotated90 = {4, 1, 5, 2, 6, 3};
inline const std::vector<uint16_t> kMirroredRotated90 = {6, 3, 5, 2, 4, 1};

inline tqtest::FramePtr makeImage(TQFormat format = TQ_FORMAT_Y16, TQPixelType pixelType = TQ_PIXEL_TYPE_TOF_DEPTH) {
    return makeFrame(TQ_FRAME_DEPTH, format, pixelType, 3, 2, kImage);
}

}  // namespace fptest
