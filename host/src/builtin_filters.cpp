// FrameMirror, FrameFlip and FrameRotate: geometric transforms of 8- and 16-bit images, the last
// steps of every device chain.
#include "builtin_filters.h"

#include <cstring>
#include <string>

#include "c_locale_numbers.h"
#include "guarded.h"

namespace tequra_host {
namespace {

constexpr const char* kRotateSchema = "rotate, integer, 0, 270, 90, 0, rotation angle in degrees, clockwise";

enum class Transform { Mirror, Flip, Rotate };

// Copies one pixel of B bytes from source index s to target index t.
template <size_t B>
inline void copy_pixel(const uint8_t* source, size_t s, uint8_t* target, size_t t) {
    std::memcpy(target + t * B, source + s * B, B);
}

// Reverses every row.
template <size_t B>
void mirror(const uint8_t* src, uint8_t* dst, size_t w, size_t h) {
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) copy_pixel<B>(src, y * w + (w - 1 - x), dst, y * w + x);
    }
}

// Reverses the row order.
template <size_t B>
void flip(const uint8_t* src, uint8_t* dst, size_t w, size_t h) {
    for (size_t y = 0; y < h; ++y) std::memcpy(dst + y * w * B, src + (h - 1 - y) * w * B, w * B);
}

// Rotates clockwise by degrees (0, 90, 180 or 270); a quarter turn makes the output h wide and w high.
template <size_t B>
void rotate(const uint8_t* src, uint8_t* dst, size_t w, size_t h, int degrees) {
    switch (degrees) {
        case 0:
            std::memcpy(dst, src, w * h * B);
            break;
        case 180:
            for (size_t i = 0, n = w * h; i < n; ++i) copy_pixel<B>(src, n - 1 - i, dst, i);
            break;
        case 90:  // source (x, y) lands at (h-1-y, x)
            for (size_t y = 0; y < w; ++y) {
                for (size_t x = 0; x < h; ++x) copy_pixel<B>(src, (h - 1 - x) * w + y, dst, y * h + x);
            }
            break;
        case 270:  // source (x, y) lands at (y, w-1-x)
            for (size_t y = 0; y < w; ++y) {
                for (size_t x = 0; x < h; ++x) copy_pixel<B>(src, x * w + (w - 1 - y), dst, y * h + x);
            }
            break;
    }
}

template <size_t B>
void apply(Transform kind, int degrees, const uint8_t* src, uint8_t* dst, size_t w, size_t h) {
    switch (kind) {
        case Transform::Mirror:
            mirror<B>(src, dst, w, h);
            break;
        case Transform::Flip:
            flip<B>(src, dst, w, h);
            break;
        case Transform::Rotate:
            rotate<B>(src, dst, w, h, degrees);
            break;
    }
}

// Bytes per pixel of a frame the transforms can handle: its data is exactly width x height values of
// one or two bytes. 0 for anything else.
size_t pixel_bytes(const Frame& frame) {
    if (!frame.is_video()) return 0;
    const uint64_t pixels = uint64_t{frame.width()} * frame.height();
    if (pixels == 0) return 0;
    if (frame.data_size() == pixels) return 1;
    if (frame.data_size() == pixels * 2) return 2;
    return 0;
}

// The camera model seen in the transformed image. An all-zero intrinsic means "not known" and stays so.
TQCameraIntrinsic transformed_intrinsic(TQCameraIntrinsic in, Transform kind, int degrees, uint32_t w, uint32_t h) {
    const TQCameraIntrinsic unknown{};
    if (std::memcmp(&in, &unknown, sizeof in) == 0) return in;
    const float right = static_cast<float>(w) - 1.0f;
    const float bottom = static_cast<float>(h) - 1.0f;
    TQCameraIntrinsic out = in;
    switch (kind) {
        case Transform::Mirror:
            out.cx = right - in.cx;
            break;
        case Transform::Flip:
            out.cy = bottom - in.cy;
            break;
        case Transform::Rotate:
            if (degrees == 180) {
                out.cx = right - in.cx;
                out.cy = bottom - in.cy;
            } else if (degrees == 90 || degrees == 270) {
                out.fx = in.fy;
                out.fy = in.fx;
                out.cx = degrees == 90 ? bottom - in.cy : in.cy;
                out.cy = degrees == 90 ? in.cx : right - in.cx;
                out.width = in.height;
                out.height = in.width;
            }
            break;
    }
    return out;
}

class FrameTransformFilter : public FilterImpl {
public:
    explicit FrameTransformFilter(Transform kind) : kind_(kind) {}

    const char* schema() override { return kind_ == Transform::Rotate ? kRotateSchema : nullptr; }

    void reset() override { degrees_ = 0; }

    void update_config(size_t argc, const char** argv) override {
        if (kind_ != Transform::Rotate) {
            if (argc != 0) fail_invalid("argc", "the filter takes no configuration values");
            return;
        }
        if (argc != 1) fail_invalid("argc", "FrameRotate takes exactly one value");
        const auto degrees = read_whole_number(argv[0]);
        if (!degrees || (*degrees != 0 && *degrees != 90 && *degrees != 180 && *degrees != 270))
            fail_invalid("rotate", "rotate must be 0, 90, 180 or 270");
        degrees_ = static_cast<int>(*degrees);
    }

    // These filters take no binary configuration.
    void set_config_data(const void*, size_t) override {}

    Ref<Frame> process(const Frame& frame) override {
        if (frame.is_frameset()) {
            // Each image of the set is turned the same way; motion data and frames the transforms
            // cannot handle pass unchanged.
            Ref<Frame> out = make_frame_like(frame, false);
            for (Ref<Frame>& child : out->children) {
                if (pixel_bytes(*child) != 0) child = transform(*child);
            }
            return out;
        }
        if (!frame.is_video()) fail_invalid("frame", "not a video frame");
        if (pixel_bytes(frame) == 0) fail_unsupported("frame", "unsupported frame");
        return transform(frame);
    }

private:
    Ref<Frame> transform(const Frame& frame) const {
        const size_t bytes = pixel_bytes(frame);
        const uint32_t w = frame.width();
        const uint32_t h = frame.height();
        // Every transform writes every byte of the output, so it starts without a copy or a zero fill.
        Ref<Frame> out = make_frame_like(frame, FrameData::ForOverwrite);
        if (bytes == 1) {
            apply<1>(kind_, degrees_, frame.data(), out->data(), w, h);
        } else {
            apply<2>(kind_, degrees_, frame.data(), out->data(), w, h);
        }

        const bool quarter_turn = kind_ == Transform::Rotate && (degrees_ == 90 || degrees_ == 270);
        const uint32_t out_w = quarter_turn ? h : w;
        const uint32_t out_h = quarter_turn ? w : h;
        out->own_width = out_w;
        out->own_height = out_h;
        out->stride = static_cast<uint32_t>(out_w * bytes);
        const bool moves_pixels = !(kind_ == Transform::Rotate && degrees_ == 0);
        if (frame.profile && moves_pixels) {
            // The input's profile may be shared with other frames; the output gets its own.
            Ref<StreamProfile> profile = frame.profile->clone();
            profile->width = out_w;
            profile->height = out_h;
            profile->intrinsic = transformed_intrinsic(profile->intrinsic, kind_, degrees_, w, h);
            out->profile = std::move(profile);
        }
        return out;
    }

    Transform kind_;
    int degrees_ = 0;
};

}  // namespace

std::unique_ptr<FilterImpl> make_builtin_filter(std::string_view name) {
    if (name == kBuiltinFilterNames[0]) return std::make_unique<FrameTransformFilter>(Transform::Mirror);
    if (name == kBuiltinFilterNames[1]) return std::make_unique<FrameTransformFilter>(Transform::Flip);
    if (name == kBuiltinFilterNames[2]) return std::make_unique<FrameTransformFilter>(Transform::Rotate);
    return nullptr;
}

}  // namespace tequra_host
