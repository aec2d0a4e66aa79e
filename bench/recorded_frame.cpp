#include "bench/recorded_frame.h"

#include <cstring>

#include "bench/bench_support.h"

#ifdef TQ_BENCH_DEPTH_FRAME
#include <png.h>

#include <cstdio>
#endif

namespace tqbench {

#ifdef TQ_BENCH_DEPTH_FRAME
// A 16-bit greyscale PNG, or nothing.
static Frame readPng(const char* path) {
    Frame frame;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return frame;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_SWAP_ENDIAN, nullptr);
        if (png_get_bit_depth(png, info) == 16 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) {
            frame.width = static_cast<int>(png_get_image_width(png, info));
            frame.height = static_cast<int>(png_get_image_height(png, info));
            frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
            png_bytepp rows = png_get_rows(png, info);
            for (int y = 0; y < frame.height; ++y) {
                std::memcpy(&frame.pixels[static_cast<size_t>(y) * frame.width], rows[y], frame.width * 2u);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return frame;
}
#endif

const Frame& recordedFrame() {
    static const Frame frame = [] {
#ifdef TQ_BENCH_DEPTH_FRAME
        Frame f = readPng(TQ_BENCH_DEPTH_FRAME);
        if (f.width == 640 && f.height == 480) return f;
#endif
        return Frame{640, 480, syntheticDepth(640, 480, 3)};
    }();
    return frame;
}

Frame frameOf(int width, int height) {
    const Frame& source = recordedFrame();
    if (width == source.width && height == source.height) return source;
    Frame frame{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / width);
            frame.pixels[static_cast<size_t>(y) * width + x] =
                source.pixels[static_cast<size_t>(sy) * source.width + sx];
        }
    }
    return frame;
}

}  // namespace tqbench
