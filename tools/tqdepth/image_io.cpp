/*
 * Picks the codec for each depth image by its first bytes and hands the open stream to the PNG or
 * PGM reader. Writes are checked against their buffer size before the codec sees them. Every
 * refusal goes through failImage, which does not return, so each message names the file and the
 * stream still closes through InputFile.
 */
#include "image_io.h"

#include "image_file.h"
#include "pgm_codec.h"
#include "png_codec.h"

#include <cstring>

namespace tqdepth {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Recognises the file by its first bytes, not by its name, and leaves the stream at its start.
ImageFormat detectFormat(const std::string& path, FILE* file) {
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    // The stream is rewound before any test, so the codec always starts at offset 0 and reads the
    // header itself.
    std::rewind(file);
    if (got == sizeof head && std::memcmp(head, kPngSignature, sizeof head) == 0) {
        return ImageFormat::Png;
    }
    // A lone 'P', or 'P' followed by another digit such as '1' or '4', falls through to the
    // generic refusal below.
    if (got >= 2 && head[0] == 'P') {
        switch (head[1]) {
            case '5':
                return ImageFormat::Pgm;
            case '2':
                // failImage is [[noreturn]], so these cases need no break and never fall into the
                // next label.
                failImage(path, "plain (ASCII) PGM is not supported; use binary PGM (P5)");
            case '3':
            case '6':
                failImage(path, "colour PPM image; depth images are single-channel");
            default:
                break;
        }
    }
    // A zero-byte file matches neither signature and gets its own message instead of the generic
    // one.
    if (got == 0) {
        failImage(path, "empty file");
    }
    failImage(path, "neither a PNG nor a PGM image");
}

// The product is taken in size_t, so it is not cut to int. For example, 640x480 RGB needs 921600
// bytes, and a buffer of 921599 is refused before any file is opened.
void checkImageShape(const std::string& path, int width, int height, size_t values, size_t valuesPerPixel) {
    if (width < 1 || height < 1 || values != static_cast<size_t>(width) * height * valuesPerPixel) {
        failImage(path, "cannot write: image buffer does not match its size");
    }
}

}  // namespace

const char* formatName(ImageFormat format) {
    return format == ImageFormat::Png ? "PNG" : "PGM";
}

ImageInfo probeDepthImage(const std::string& path, SampleKind kind) {
    InputFile file = openForReading(path);
    // Only the PNG prober takes kind; PGM is probed the same way for depth and for disparity
    // codes.
    return detectFormat(path, file.get()) == ImageFormat::Png ? probePng(file.get(), path, kind)
                                                              : probePgm(file.get(), path);
}

DepthImage readDepthImage(const std::string& path, ImageFormat* format, SampleKind kind) {
    InputFile file = openForReading(path);
    const ImageFormat detected = detectFormat(path, file.get());
    if (format != nullptr) {
        *format = detected;
    }
    return detected == ImageFormat::Png ? readPng(file.get(), path, kind) : readPgm(file.get(), path);
}

std::vector<uint8_t> readRawFile(const std::string& path, uint64_t maxBytes) {
    InputFile file = openForReading(path);
    // The size comes from seeking to the end, so maxBytes is enforced before anything is allocated
    // or read.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        failImage(path, "cannot find the size of the file");
    }
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    if (size < 0) {
        failImage(path, "cannot find the size of the file");
    }
    if (size == 0) {
        failImage(path, "empty file");
    }
    if (static_cast<uint64_t>(size) > maxBytes) {
        failImage(path, "raw frame of " + std::to_string(size) + " bytes is larger than " + std::to_string(maxBytes) +
                            " bytes");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        failImage(path, "cannot read the file");
    }
    return bytes;
}

void writeDepthImage(const std::string& path, const DepthImage& image, ImageFormat format) {
    checkImageShape(path, image.width, image.height, image.pixels.size(), 1);
    if (format == ImageFormat::Png) {
        writeDepthPng(path, image);
    } else {
        writeDepthPgm(path, image);
    }
}

void writeRgbPng(const std::string& path, const RgbImage& image) {
    checkImageShape(path, image.width, image.height, image.rgb.size(), 3);
    writeRgbPngFile(path, image);
}

}  // namespace tqdepth
