// tqdepth codec: one depth image through one of the RVL codecs, or one stream or packet back, with the
// sizes, the ratio and the codec's time on standard output.
#include "codec_options.h"
#include "commands.h"
#include "image_file.h"
#include "image_io.h"

#include "packet_header.h"

#include <codec/rvl_codecs.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tqdepth {

namespace {

using Clock = std::chrono::steady_clock;

// Streams and packets larger than this are refused before they are read: no frame within the image
// limits codes to more.
constexpr long kMaxCodedBytes = 3 * kMaxImagePixels + 1024;

std::vector<unsigned char> readFile(const std::string& path) {
    InputFile file = openForReading(path);
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > static_cast<size_t>(kMaxCodedBytes)) {
            throw std::runtime_error(path + ": too large for a depth stream or packet");
        }
    }
    if (std::ferror(file.get()) != 0) {
        throw std::runtime_error(path + ": cannot be read (" + std::strerror(errno) + ")");
    }
    return bytes;
}

void writeFile(const std::string& path, const unsigned char* data, size_t size) {
    OutputFile file(path);
    std::string reason;
    if (size != 0 && std::fwrite(data, 1, size, file.get()) != size) {
        reason = std::strerror(errno);
    }
    file.commit(reason);
}

ImageFormat outputFormatOf(const std::string& path) {
    const std::string suffix = ".pgm";
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0
               ? ImageFormat::Pgm
               : ImageFormat::Png;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printResult(std::ostream& out, const char* verb, const std::string& codec, int width, int height, size_t raw,
                 size_t coded, double ms) {
    out << verb << " " << codec << " " << width << "x" << height << ": " << raw << " bytes raw, " << coded
        << " bytes coded, ratio " << std::fixed << std::setprecision(2)
        << (coded != 0 ? static_cast<double>(raw) / static_cast<double>(coded) : 0.0) << ", " << std::setprecision(3)
        << ms << " ms\n";
}

int encode(const CodecOptions& options, std::ostream& out) {
    const DepthImage image = readDepthImage(options.input);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(image.pixels.data());
    const int rawBytes = static_cast<int>(image.pixels.size() * 2);
    const size_t pixels = image.pixels.size();
    std::vector<unsigned char> coded;
    int n = -1;
    Clock::time_point start;
    auto run = [&](auto& codec, size_t capacity) {
        coded.resize(capacity);
        start = Clock::now();
        n = codec.compressBuffer(raw, rawBytes, coded.data(), static_cast<int>(coded.size()));
    };
    switch (options.codec) {
        case CodecKind::Rvl: {
            codec::RvlCompression codec(image.width, image.height, 2);
            run(codec, codec::RvlCompression::maxCompressedSize(pixels));
            break;
        }
        case CodecKind::TcRvl: {
            codec::TCRvlCompression codec(image.width, image.height, 2);
            codec.set_threshold(options.threshold);
            run(codec, codec::TCRvlCompression::maxCompressedSize(pixels));
            break;
        }
        case CodecKind::MtRvl: {
            codec::MTRvlCompression codec(image.width, image.height, 2);
            run(codec, codec.maxPacketSize());
            break;
        }
        case CodecKind::MtTcRvl: {
            codec::MTTCRvlCompression codec(image.width, image.height, 2);
            codec.setThreshold(options.threshold);
            run(codec, codec.maxPacketSize());
            break;
        }
        case CodecKind::Neon: {
            codec::RvlNeonCompression codec(image.width, image.height, 2);
            run(codec, codec.maxPacketSize());
            break;
        }
    }
    const double ms = millisecondsSince(start);
    if (n < 0) {
        throw std::runtime_error(options.input + ": " + codecName(options.codec) + " could not encode a " +
                                 std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 " image (packets hold at most 65535 pixels a side)");
    }
    writeFile(options.output, coded.data(), static_cast<size_t>(n));
    printResult(out, "encoded", codecName(options.codec), image.width, image.height, static_cast<size_t>(rawBytes),
                static_cast<size_t>(n), ms);
    return 0;
}

int decode(const CodecOptions& options, std::ostream& out) {
    const std::vector<unsigned char> coded = readFile(options.input);
    const bool bare = options.width != 0;
    int width = options.width;
    int height = options.height;
    std::string codecText;
    PacketHeader header;
    if (!bare) {
        if (!readPacketHeader(coded.data(), coded.size(), &header)) {
            throw std::runtime_error(
                options.input + ": not an RVL packet (no packet header); a bare stream needs --width and --height");
        }
        width = header.width;
        height = header.height;
        if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
            throw std::runtime_error(options.input + ": the packet's frame size " + std::to_string(width) + "x" +
                                     std::to_string(height) + " is not one tqdepth writes");
        }
    }
    DepthImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    unsigned char* frame = reinterpret_cast<unsigned char*>(image.pixels.data());
    const int frameBytes = static_cast<int>(image.pixels.size() * 2);
    const int codedBytes = static_cast<int>(coded.size());
    const Clock::time_point start = Clock::now();
    int n = -1;
    if (bare) {
        if (options.codec == CodecKind::TcRvl) {
            codecText = "tcrvl";
            n = codec::TCRvlCompression(width, height, 2).decompressBuffer(coded.data(), codedBytes, frame, frameBytes);
        } else {
            codecText = "rvl";
            n = codec::RvlCompression(width, height, 2).decompressBuffer(coded.data(), codedBytes, frame, frameBytes);
        }
    } else if (header.algorithm == kPacketRvl) {
        codecText = "mtrvl";
        const int bpp = header.bytesPerPixel;
        n = codec::MTRvlCompression(width, height, bpp).decompressBuffer(coded.data(), codedBytes, frame, frameBytes);
    } else if (header.algorithm == kPacketTcRvl) {
        codecText = "mttcrvl";
        const int bpp = header.bytesPerPixel;
        n = codec::MTTCRvlCompression(width, height, bpp).decompressBuffer(coded.data(), codedBytes, frame, frameBytes);
    } else if (header.algorithm == kPacketRvlNeon) {
        codecText = "neon";
        // The decoder explains a refusal on standard output; the tool's one line of failure follows.
        n = codec::RvlNeonCompression(width, height, 2).decompressBuffer(coded.data(), codedBytes, frame, frameBytes);
        std::fflush(stdout);
    } else {
        throw std::runtime_error(options.input + ": packet of unknown algorithm " + std::to_string(header.algorithm));
    }
    const double ms = millisecondsSince(start);
    if (n != frameBytes) {
        throw std::runtime_error(options.input + ": not a valid " + codecText + " " + (bare ? "stream" : "packet") +
                                 " of a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " frame (corrupt, truncated or of another size)");
    }
    writeDepthImage(options.output, image, outputFormatOf(options.output));
    printResult(out, "decoded", codecText, width, height, static_cast<size_t>(frameBytes), coded.size(), ms);
    return 0;
}

}  // namespace

int runCodec(const CodecOptions& options, std::ostream& out) {
    return options.action == CodecAction::Encode ? encode(options, out) : decode(options, out);
}

}  // namespace tqdepth
