// Depth images on disk: 16-bit single-channel PNG and binary PGM ("P5", maxval above 255), and 8-bit
// RGB PNG for previews. Anything else is refused with an ImageError whose text names the file and the
// reason, before any pixel is trusted.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

enum class ImageFormat { Png, Pgm };

const char* formatName(ImageFormat format);

// Row-major depth values in millimetres; 0 marks an invalid pixel.
struct DepthImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;

    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Row-major, three bytes per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

struct ImageInfo {
    ImageFormat format = ImageFormat::Png;
    int width = 0;
    int height = 0;
};

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger images are refused before anything is allocated, so a corrupt header cannot ask for gigabytes.
constexpr int kMaxImageSide = 32768;
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

// What a run reads: depth (16-bit samples only), or raw disparity codes, which recorded disparity maps
// also store as 8-bit greyscale PNG; 8-bit codes keep their values.
enum class SampleKind { Depth, DisparityCodes };

// Reads only as far as the header: enough to refuse a wrong file before any output is written.
ImageInfo probeDepthImage(const std::string& path, SampleKind kind = SampleKind::Depth);
DepthImage readDepthImage(const std::string& path, ImageFormat* format = nullptr, SampleKind kind = SampleKind::Depth);

// The whole content of a raw frame file, as a camera delivered it. An empty file, or one larger than
// maxBytes, is refused with an ImageError before it is read.
std::vector<uint8_t> readRawFile(const std::string& path, uint64_t maxBytes);

// PNG: 16-bit greyscale. PGM: P5 with maxval 65535, big-endian samples. A failed write leaves no
// partial file behind and keeps an earlier file of that name.
void writeDepthImage(const std::string& path, const DepthImage& image, ImageFormat format);
void writeRgbPng(const std::string& path, const RgbImage& image);

}  // namespace tqdepth
