/*
 * Moves depth pixels between DepthImage values and the host library's frames, with every host call
 * passed through hostCall under its own name. DepthFrameMaker::make builds frames from images,
 * keeping one stream profile and rebuilding it only when the image size changes, and marks each
 * frame as disparity or ToF depth by its disparity settings. makeRawFrame does the same for an
 * already packed buffer in a given host format, with a fresh profile on each call. depthImageOf
 * goes the other way: it accepts a depth frame or a frameset holding one, checks format, size and
 * buffer, then copies the pixels out.
 */
#include "depth_frames.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tqdepth {

namespace {

// The nominal rate of the stream; filters that care about time see frames this far apart.
constexpr uint32_t kFramesPerSecond = 30;

// The stream's disparity parameters as the host records them.
TQDisparityParam disparityParam(const DisparityStream& stream) {
    // Value-initialised so any field not set below is zero.
    TQDisparityParam param{};
    param.zpd = stream.zpd;
    param.baseline = static_cast<float>(stream.baseline);
    param.fx = stream.fx;
    param.bitSize = static_cast<uint8_t>(stream.bitSize);
    param.unit = static_cast<float>(stream.unit);
    param.minDisparity = static_cast<float>(stream.minDisparity);
    param.packMode = static_cast<uint8_t>(stream.packMode);
    param.dispOffset = static_cast<float>(stream.dispOffset);
    param.invalidDisp = stream.invalidDisp;
    param.isDualCamera = stream.dualCamera ? 1 : 0;
    return param;
}

}  // namespace

FramePtr DepthFrameMaker::make(const DepthImage& image, uint64_t index) {
    // The profile is kept across calls and keyed only on image size; the first call, or a new
    // size, builds one, and every later frame of that size is made from it.
    if (!profile_ || image.width != width_ || image.height != height_) {
        const auto w = static_cast<uint32_t>(image.width);
        const auto h = static_cast<uint32_t>(image.height);
        // With disparity enabled the profile carries the stream's parameters; otherwise it is a
        // plain Y16 video profile.
        if (disparity_.enabled) {
            const TQDisparityParam param = disparityParam(disparity_);
            profile_.reset(hostCall("tq_create_disparity_based_stream_profile", [&](tq_error** e) {
                return tq_create_disparity_based_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, w, h, kFramesPerSecond,
                                                                param, e);
            }));
        } else {
            profile_.reset(hostCall("tq_create_video_stream_profile", [&](tq_error** e) {
                return tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, w, h, kFramesPerSecond, e);
            }));
        }
        width_ = image.width;
        height_ = image.height;
    }
    FramePtr frame(hostCall("tq_create_frame_from_stream_profile",
                            [&](tq_error** e) { return tq_create_frame_from_stream_profile(profile_.get(), e); }));
    tq_frame_t* f = frame.get();
    // Disparity frames hold raw codes, so their scale is 1 whatever valueScale_ is.
    const float scale = disparity_.enabled ? 1.0f : valueScale_;
    hostCall("tq_depth_frame_set_value_scale", [f, scale](tq_error** e) { tq_depth_frame_set_value_scale(f, scale, e); });
    if (disparity_.enabled) {
        // Raw codes of the disparity stream, as many significant bits as the stream declares.
        const auto bits = static_cast<uint8_t>(disparity_.bitSize);
        hostCall("tq_video_frame_set_pixel_type",
                 [f](tq_error** e) { tq_video_frame_set_pixel_type(f, TQ_PIXEL_TYPE_DISPARITY, e); });
        hostCall("tq_video_frame_set_pixel_available_bit_size",
                 [f, bits](tq_error** e) { tq_video_frame_set_pixel_available_bit_size(f, bits, e); });
        // The search offset is optional; without it no metadata value is written.
        if (disparity_.metadataOffset) {
            const int64_t offset = *disparity_.metadataOffset;
            hostCall("tq_frame_set_metadata_value", [f, offset](tq_error** e) {
                tq_frame_set_metadata_value(f, TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET, offset, e);
            });
        }
    } else {
        // Plain depth with no disparity parameters behind it: filters must not look for a disparity stream.
        hostCall("tq_video_frame_set_pixel_type",
                 [f](tq_error** e) { tq_video_frame_set_pixel_type(f, TQ_PIXEL_TYPE_TOF_DEPTH, e); });
    }
    hostCall("tq_frame_set_index", [f, index](tq_error** e) { tq_frame_set_index(f, index, e); });
    // Timestamps step by 1000000 / 30 = 33333 microseconds after integer division, so frame 3 is
    // stamped 99999.
    hostCall("tq_frame_set_timestamp_us",
             [f, index](tq_error** e) { tq_frame_set_timestamp_us(f, index * (1000000 / kFramesPerSecond), e); });

    // Two bytes per pixel: a 640x480 image needs 614400 bytes, and the host's buffer must be
    // exactly that size before the copy.
    const size_t bytes = image.pixels.size() * sizeof(uint16_t);
    uint8_t* data = hostCall("tq_frame_get_data", [f](tq_error** e) { return tq_frame_get_data(f, e); });
    const uint32_t size =
        hostCall("tq_frame_get_data_size", [f](tq_error** e) { return tq_frame_get_data_size(f, e); });
    if (data == nullptr || size != bytes) {
        throw std::runtime_error("the host made a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 " depth frame of " + std::to_string(size) + " bytes instead of " +
                                 std::to_string(bytes));
    }
    std::memcpy(data, image.pixels.data(), bytes);
    return frame;
}

FramePtr makeRawFrame(int format, int width, int height, const std::vector<uint8_t>& data, uint64_t index,
                      float valueScale) {
    // format goes to the host as given; the caller supplies a host format value.
    const auto tqFormat = static_cast<TQFormat>(format);
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // Unlike DepthFrameMaker, this builds a new profile on every call.
    ProfilePtr profile(hostCall("tq_create_video_stream_profile", [&](tq_error** e) {
        return tq_create_video_stream_profile(TQ_FRAME_DEPTH, tqFormat, w, h, kFramesPerSecond, e);
    }));
    FramePtr frame(hostCall("tq_create_frame_from_stream_profile",
                            [&](tq_error** e) { return tq_create_frame_from_stream_profile(profile.get(), e); }));
    tq_frame_t* f = frame.get();
    // Raw frames always take the caller's valueScale and the ToF depth pixel type; no disparity
    // setup is done.
    hostCall("tq_depth_frame_set_value_scale",
             [f, valueScale](tq_error** e) { tq_depth_frame_set_value_scale(f, valueScale, e); });
    hostCall("tq_video_frame_set_pixel_type",
             [f](tq_error** e) { tq_video_frame_set_pixel_type(f, TQ_PIXEL_TYPE_TOF_DEPTH, e); });
    hostCall("tq_frame_set_index", [f, index](tq_error** e) { tq_frame_set_index(f, index, e); });
    hostCall("tq_frame_set_timestamp_us",
             [f, index](tq_error** e) { tq_frame_set_timestamp_us(f, index * (1000000 / kFramesPerSecond), e); });
    // The host takes the length as uint32_t, so a larger buffer is refused before the cast.
    if (data.size() > UINT32_MAX) {
        throw std::runtime_error("a raw frame of " + std::to_string(data.size()) + " bytes is larger than a frame holds");
    }
    // The bytes are handed over with tq_frame_update_data rather than copied into
    // tq_frame_get_data's buffer as make does.
    hostCall("tq_frame_update_data", [&](tq_error** e) {
        tq_frame_update_data(f, data.data(), static_cast<uint32_t>(data.size()), e);
    });
    return frame;
}

// valueScale may be null when the caller needs only the pixels.
DepthImage depthImageOf(const tq_frame_t* output, double* valueScale) {
    FramePtr held;  // the depth frame taken from a frameset is a reference of our own
    const tq_frame_t* frame = output;
    const TQFrameType type = hostCall("tq_frame_get_type", [&](tq_error** e) { return tq_frame_get_type(frame, e); });
    // A frameset is unwrapped to its depth frame, kept in held for the rest of the function; a
    // frameset without one is an error.
    if (type == TQ_FRAME_SET) {
        held.reset(hostCall("tq_frameset_get_depth_frame",
                            [&](tq_error** e) { return tq_frameset_get_depth_frame(output, e); }));
        if (!held) {
            throw std::runtime_error("it returned a frameset without a depth frame");
        }
        frame = held.get();
    } else if (type != TQ_FRAME_DEPTH) {
        throw std::runtime_error("it returned a frame of type " + std::to_string(type) + " instead of a depth frame");
    }
    const TQFormat format =
        hostCall("tq_frame_get_format", [&](tq_error** e) { return tq_frame_get_format(frame, e); });
    if (format != TQ_FORMAT_Y16) {
        throw std::runtime_error("it returned a depth frame of format " + std::to_string(format) +
                                 " instead of 16-bit depth (Y16)");
    }
    const uint32_t width =
        hostCall("tq_video_frame_get_width", [&](tq_error** e) { return tq_video_frame_get_width(frame, e); });
    const uint32_t height =
        hostCall("tq_video_frame_get_height", [&](tq_error** e) { return tq_video_frame_get_height(frame, e); });
    const uint8_t* data = hostCall("tq_frame_get_data", [&](tq_error** e) { return tq_frame_get_data(frame, e); });
    const uint32_t size =
        hostCall("tq_frame_get_data_size", [&](tq_error** e) { return tq_frame_get_data_size(frame, e); });
    // Sides are bounded by kMaxImageSide before the size test, so the int casts at the end keep
    // their values.
    if (width < 1 || height < 1 || width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide)) {
        throw std::runtime_error("it returned a depth frame of " + std::to_string(width) + "x" +
                                 std::to_string(height) + " pixels");
    }
    // Anything but a packed buffer of exactly width x height values cannot be read safely.
    const uint64_t expected = uint64_t(width) * height * sizeof(uint16_t);
    if (data == nullptr || size != expected) {
        throw std::runtime_error("it returned a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " depth frame holding " + std::to_string(size) + " bytes instead of " +
                                 std::to_string(expected));
    }
    if (valueScale != nullptr) {
        // A frame whose scale cannot be read, or says nothing sensible, is taken as millimetres.
        tq_error* error = nullptr;
        // Called directly rather than through hostCall, so its error is inspected here and then
        // deleted; a failed read or a NaN, infinite, zero or negative scale all give 1.0.
        const float scale = tq_depth_frame_get_value_scale(frame, &error);
        tq_delete_error(error);
        *valueScale = error == nullptr && std::isfinite(scale) && scale > 0 ? scale : 1.0;
    }
    DepthImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // pixels holds width x height values, exactly the expected bytes checked above, so the copy
    // fills it.
    image.pixels.resize(size_t(width) * height);
    std::memcpy(image.pixels.data(), data, expected);
    return image;
}

}  // namespace tqdepth
