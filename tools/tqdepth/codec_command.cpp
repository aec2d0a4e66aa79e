// tqdepth codec: depth images through one of the RVL codecs, or streams and packets back, with each
// file's sizes, ratio and codec time on standard output, and a total for several.
#include "codec_options.h"
#include "commands.h"
#include "image_file.h"
#include "image_io.h"

#include "filter_timings.h"
#include "input_options.h"
#include "packet_header.h"

#include <codec/rvl_codecs.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tqdepth {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Streams and packets larger than this are refused before they are read: no frame within the image
// limits codes to more.
constexpr long kMaxCodedBytes = 3 * kMaxImagePixels + 1024;

// Reads in 64 KiB chunks and checks the running size after each one, so an oversized file fails at
// most one chunk past kMaxCodedBytes and is never read whole.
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
    // fread returns 0 both at end of file and on error; ferror tells the two apart, so a failed
    // read is not taken for a short file.
    if (std::ferror(file.get()) != 0) {
        throw std::runtime_error(path + ": cannot be read (" + std::strerror(errno) + ")");
    }
    return bytes;
}

void writeFile(const std::string& path, const unsigned char* data, size_t size) {
    OutputFile file(path);
    std::string reason;
    // A zero-byte write skips fwrite; reason stays empty unless fwrite wrote fewer bytes than
    // asked, and commit gets it either way.
    if (size != 0 && std::fwrite(data, 1, size, file.get()) != size) {
        reason = std::strerror(errno);
    }
    file.commit(reason);
}

// Only the exact lower-case suffix ".pgm" selects PGM; any other name, ".PGM" included, is written
// as PNG.
ImageFormat outputFormatOf(const std::string& path) {
    const std::string suffix = ".pgm";
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0
               ? ImageFormat::Pgm
               : ImageFormat::Png;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The sizes and time of every file of one call, for the total.
struct CodecTotals {
    size_t files = 0;
    uint64_t raw = 0;
    uint64_t coded = 0;
    double ms = 0;
};

// Raw size over coded size to two decimals, for example 614400 over 153600 gives "4.00"; 0.00 when
// nothing was coded, so there is no division by zero.
std::string ratioText(uint64_t raw, uint64_t coded) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", coded != 0 ? static_cast<double>(raw) / static_cast<double>(coded) : 0.0);
    return text;
}

void printResult(std::ostream& out, const char* verb, const std::string& codec, int width, int height, size_t raw,
                 size_t coded, double ms, const std::string& files, const std::string& extra) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", ms);
    out << verb << " " << codec << " " << width << "x" << height << ": " << raw << " bytes raw, " << coded
        << " bytes coded, ratio " << ratioText(raw, coded) << ", " << time << " ms" << extra << "  " << files << "\n";
}

DepthImage readEncodeInput(const CodecOptions& options, const std::string& input) {
    // A negative rawFormat means no raw format was given, and the input is read as a depth image.
    if (options.rawFormat < 0) {
        return readDepthImage(input);
    }
    checkRawFileSize(input, options.rawFormat, options.width, options.height);
    // Computed in 64 bits: 640 x 480 x 2 gives 614400 bytes.
    const uint64_t expected = uint64_t(options.width) * options.height * sizeof(uint16_t);
    const std::vector<uint8_t> bytes = readRawFile(input, expected);
    // Catches a file whose size changed between checkRawFileSize and the read.
    if (bytes.size() != expected) {
        failImage(input, "changed size while it was read");
    }
    DepthImage image;
    image.width = options.width;
    image.height = options.height;
    image.pixels.resize(bytes.size() / sizeof(uint16_t));
    // The bytes are copied as they lie in the file, so the pixel values are read in the host's
    // byte order.
    std::memcpy(image.pixels.data(), bytes.data(), bytes.size());
    return image;
}

// What a lossy threshold did to the frame: TC-RVL lets a pixel join a run of values within the threshold,
// which does not bound how far the decoded value strays, may turn invalid pixels valid or the reverse,
// and on smooth depth can flatten a whole frame.
struct LossReport {
    uint64_t validityChanged = 0;
    uint32_t largestError = 0;
    bool flattened = false;
};

// Compares pixel by pixel. Pixels that changed between zero and non-zero are only counted; the
// others feed largestError and flatness, and zero pixels are skipped. A value of 0 in
// firstOriginal or firstDecoded means no valid pixel has been seen yet.
LossReport lossOf(const DepthImage& original, const std::vector<uint16_t>& decoded) {
    LossReport loss;
    uint16_t firstOriginal = 0;
    uint16_t firstDecoded = 0;
    bool originalVaries = false;
    bool decodedVaries = false;
    for (size_t i = 0; i < decoded.size(); ++i) {
        const uint16_t before = original.pixels[i];
        const uint16_t after = decoded[i];
        if ((before == 0) != (after == 0)) {
            ++loss.validityChanged;
            continue;
        }
        if (before == 0) {
            continue;
        }
        // The larger value minus the smaller, so the unsigned subtraction never wraps: 1000
        // decoded as 1012 gives 12.
        loss.largestError = std::max<uint32_t>(loss.largestError, before > after ? before - after : after - before);
        originalVaries |= firstOriginal != 0 && before != firstOriginal;
        decodedVaries |= firstDecoded != 0 && after != firstDecoded;
        firstOriginal = firstOriginal != 0 ? firstOriginal : before;
        firstDecoded = firstDecoded != 0 ? firstDecoded : after;
    }
    // A frame that was a single depth already, or has no valid pixels, never counts as flattened.
    loss.flattened = originalVaries && !decodedVaries;
    return loss;
}

// The decoded frame of a bare stream or a packet of width x height, or nothing when it does not decode.
template <class Codec>
bool decodeInto(Codec&& codec, const std::vector<unsigned char>& coded, size_t size, std::vector<uint16_t>& pixels) {
    // pixels is zero-filled first, and the decode succeeds only when the codec reports exactly
    // size * 2 bytes, so a short decode is a failure; Codec&& accepts the temporary codecs the
    // callers build.
    pixels.assign(size, 0);
    const int bytes = static_cast<int>(size * 2);
    return codec.decompressBuffer(coded.data(), static_cast<int>(coded.size()),
                                  reinterpret_cast<unsigned char*>(pixels.data()), bytes) == bytes;
}

std::string encode(const CodecOptions& options, const std::string& input, const std::string& output,
                   CodecTotals& totals, std::ostream& out) {
    const DepthImage image = readEncodeInput(options, input);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(image.pixels.data());
    const int rawBytes = static_cast<int>(image.pixels.size() * 2);
    const size_t pixels = image.pixels.size();
    std::vector<unsigned char> coded;
    int n = -1;
    Clock::time_point start;
    // start is taken after the buffer is sized and the codec built, so ms covers compressBuffer
    // alone.
    auto run = [&](auto& codec, size_t capacity) {
        coded.resize(capacity);
        start = Clock::now();
        n = codec.compressBuffer(raw, rawBytes, coded.data(), static_cast<int>(coded.size()));
    };
    switch (options.codec) {
        case CodecKind::Rvl: {
            codec::RvlCompression codec(image.width, image.height, 2);
            // Each codec sizes the buffer by its own bound: the static maximum for a bare stream,
            // maxPacketSize for a packet.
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
    // A negative count from compressBuffer is the encoder's refusal.
    if (n < 0) {
        throw std::runtime_error(input + ": " + codecName(options.codec) + " could not encode a " +
                                 std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 " image (packets hold at most 65535 pixels a side)");
    }
    // Shrinks the buffer to the bytes actually coded before they are written.
    coded.resize(static_cast<size_t>(n));
    writeFile(output, coded.data(), coded.size());

    std::string extra;
    std::string warning;
    // Only the two threshold codecs are decoded back and measured; the file is already written, so
    // a failure here leaves it in place.
    if (options.codec == CodecKind::TcRvl || options.codec == CodecKind::MtTcRvl) {
        std::vector<uint16_t> back;
        const bool decoded =
            options.codec == CodecKind::TcRvl
                ? decodeInto(codec::TCRvlCompression(image.width, image.height, 2), coded, pixels, back)
                : decodeInto(codec::MTTCRvlCompression(image.width, image.height, 2), coded, pixels, back);
        if (!decoded) {
            throw std::runtime_error(input + ": " + codecName(options.codec) + " wrote " + output +
                                     ", which does not decode back");
        }
        const LossReport loss = lossOf(image, back);
        extra = ", largest error " + std::to_string(loss.largestError);
        const std::string threshold = "threshold " + std::to_string(options.threshold);
        if (loss.validityChanged != 0) {
            warning += "warning: " + input + ": " + threshold + " changed " + std::to_string(loss.validityChanged) +
                       " pixels between invalid (0) and valid\n";
        }
        if (loss.flattened) {
            warning += "warning: " + input + ": " + threshold + " flattened the frame to a single depth\n";
        }
    }
    printResult(out, "encoded", codecName(options.codec), image.width, image.height, static_cast<size_t>(rawBytes),
                coded.size(), ms, input + " -> " + output, extra);
    // Any warnings follow the result line of their file.
    out << warning;
    // Totals grow only after a file has been fully encoded and written.
    ++totals.files;
    totals.raw += static_cast<uint64_t>(rawBytes);
    totals.coded += coded.size();
    totals.ms += ms;
    return output;
}

// Fields of a header whose magic is wrong but whose rest reads as a packet tqdepth writes: a damaged
// packet, for which "give --width and --height" would only lead to a second failure.
bool looksLikeDamagedPacket(const std::vector<unsigned char>& coded) {
    PacketHeader header;
    // Copies at most a header's worth of bytes, so a damaged buffer is never changed.
    std::vector<unsigned char> repaired(coded.begin(), coded.begin() + std::min(coded.size(), kPacketHeaderBytes));
    // Fewer bytes than a header cannot be a packet, damaged or not.
    if (repaired.size() < kPacketHeaderBytes) {
        return false;
    }
    const unsigned char magic[] = {0xDD, 0xCC, 0xBB, 0xAA};
    // Puts the magic in place so that readPacketHeader judges only the other fields.
    std::copy(std::begin(magic), std::end(magic), repaired.begin());
    return readPacketHeader(repaired.data(), repaired.size(), &header) && header.algorithm <= kPacketRvlNeon &&
           header.width != 0 && header.height != 0 && header.bytesPerPixel == 2;
}

void decode(const CodecOptions& options, const std::string& input, const std::string& output, CodecTotals& totals,
            std::ostream& out) {
    const std::vector<unsigned char> coded = readFile(input);
    // A non-zero --width selects a bare stream whose size is given on the command line; otherwise
    // the size comes from the packet header.
    const bool bare = options.width != 0;
    int width = options.width;
    int height = options.height;
    std::string codecText;
    PacketHeader header;
    if (!bare) {
        if (!readPacketHeader(coded.data(), coded.size(), &header)) {
            if (looksLikeDamagedPacket(coded)) {
                throw std::runtime_error(input + ": damaged RVL packet (its header's magic is wrong)");
            }
            throw std::runtime_error(
                input + ": not an RVL packet (no packet header); a bare stream needs --width and --height");
        }
        width = header.width;
        height = header.height;
        // Checked in 64 bits against kMaxImagePixels before pixels is allocated from these values.
        if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
            throw std::runtime_error(input + ": damaged RVL packet: its header gives the frame size " +
                                     std::to_string(width) + "x" + std::to_string(height));
        }
    }
    DepthImage image;
    image.width = width;
    image.height = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const Clock::time_point start = Clock::now();
    bool decoded = false;
    if (bare) {
        // Any codec option other than tcrvl decodes a bare stream as plain rvl.
        if (options.codec == CodecKind::TcRvl) {
            codecText = "tcrvl";
            decoded = decodeInto(codec::TCRvlCompression(width, height, 2), coded, pixels, image.pixels);
        } else {
            codecText = "rvl";
            decoded = decodeInto(codec::RvlCompression(width, height, 2), coded, pixels, image.pixels);
        }
    } else if (header.algorithm == kPacketRvl) {
        codecText = "mtrvl";
        // The two multi-threaded codecs take the header's bytesPerPixel, while neon below always
        // uses 2.
        decoded = decodeInto(codec::MTRvlCompression(width, height, header.bytesPerPixel), coded, pixels, image.pixels);
    } else if (header.algorithm == kPacketTcRvl) {
        codecText = "mttcrvl";
        decoded =
            decodeInto(codec::MTTCRvlCompression(width, height, header.bytesPerPixel), coded, pixels, image.pixels);
    } else if (header.algorithm == kPacketRvlNeon) {
        codecText = "neon";
        // The decoder explains a refusal on standard output; the tool's one line of failure follows.
        decoded = decodeInto(codec::RvlNeonCompression(width, height, 2), coded, pixels, image.pixels);
        std::fflush(stdout);
    } else {
        throw std::runtime_error(input + ": damaged RVL packet: unknown algorithm " + std::to_string(header.algorithm));
    }
    // ms covers decoding only, not reading the file or writing the image.
    const double ms = millisecondsSince(start);
    if (!decoded) {
        throw std::runtime_error(input + ": not a valid " + codecText + " " + (bare ? "stream" : "packet") + " of a " +
                                 std::to_string(width) + "x" + std::to_string(height) +
                                 " frame (corrupt, truncated or of another size)");
    }
    writeDepthImage(output, image, outputFormatOf(output));
    // Counted at 2 bytes per pixel, the same as the raw size of an encode.
    const size_t frameBytes = pixels * 2;
    printResult(out, "decoded", codecText, width, height, frameBytes, coded.size(), ms, input + " -> " + output, "");
    ++totals.files;
    totals.raw += frameBytes;
    totals.coded += coded.size();
    totals.ms += ms;
}

const char* extensionOf(const CodecOptions& options) {
    // Decoding always names its outputs .png; encoding uses .rvl and .tcrvl for bare streams and
    // .pkt for the packet codecs.
    if (options.action == CodecAction::Decode) {
        return ".png";
    }
    switch (options.codec) {
        case CodecKind::Rvl:
            return ".rvl";
        case CodecKind::TcRvl:
            return ".tcrvl";
        default:
            return ".pkt";
    }
}

// Each input's output: the -o file for one input, else a file named after the input in the -o directory.
// Two inputs of one name, or an output that is an input, are refused before anything is written.
std::vector<std::string> outputsOf(const CodecOptions& options, bool* intoDirectory) {
    std::error_code error;
    *intoDirectory = options.inputs.size() > 1 || fs::is_directory(options.output, error);
    std::vector<std::string> outputs;
    std::map<std::string, std::string> byName;
    for (const std::string& input : options.inputs) {
        std::string output = options.output;
        if (*intoDirectory) {
            // Named after the stem: "a/scene.png" gives "scene.rvl", so "a/scene.png" and
            // "b/scene.pgm" collide and are refused.
            const std::string name = fs::path(input).stem().string() + extensionOf(options);
            if (!byName.emplace(name, input).second) {
                // byName[name] holds the earlier input that claimed this name.
                throw std::runtime_error("inputs " + byName[name] + " and " + input + " would both be written as " +
                                         name);
            }
            output = (fs::path(options.output) / name).string();
        }
        // The output is compared only when it exists, so a new output is never compared with its
        // input.
        if (fs::exists(output, error) && fs::equivalent(output, input, error)) {
            throw std::runtime_error("writing " + output + " would overwrite an input; choose another -o");
        }
        outputs.push_back(output);
    }
    return outputs;
}

}  // namespace

int runCodec(const CodecOptions& options, std::ostream& out) {
    bool intoDirectory = false;
    const std::vector<std::string> outputs = outputsOf(options, &intoDirectory);
    bool madeDirectory = false;
    // The directory is created only when needed; madeDirectory records that this run made it.
    if (intoDirectory && !fs::exists(options.output)) {
        std::error_code error;
        madeDirectory = fs::create_directories(options.output, error);
        if (error) {
            throw std::runtime_error("cannot create output directory " + options.output + ": " + error.message());
        }
    }
    CodecTotals totals;
    std::vector<std::string> failures;
    // outputs[i] belongs to inputs[i], as outputsOf built them in the same order.
    for (size_t i = 0; i < options.inputs.size(); ++i) {
        try {
            if (options.action == CodecAction::Encode) {
                encode(options, options.inputs[i], outputs[i], totals, out);
            } else {
                decode(options, options.inputs[i], outputs[i], totals, out);
            }
        } catch (const std::exception& e) {
            // One file alone fails as it always did; in a batch the others still get their turn.
            if (options.inputs.size() == 1) {
                // A single input's error is rethrown as it is, with no batch summary.
                throw;
            }
            failures.push_back(e.what());
            out << "failed: " << e.what() << "\n";
        }
    }
    // Only a batch prints a total, and it counts only the files that succeeded.
    if (options.inputs.size() > 1) {
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", totals.ms);
        out << "total: " << counted(totals.files, "file") << ", " << totals.raw << " bytes raw, " << totals.coded
            << " bytes coded, ratio " << ratioText(totals.raw, totals.coded) << ", " << time << " ms\n";
    }
    std::error_code error;
    // A directory this run created and left empty, because every file failed, is removed; a
    // directory that already existed stays.
    if (madeDirectory && fs::is_empty(options.output, error)) {
        fs::remove(options.output, error);
    }
    // Batch failures are reported only after every file has had its turn, and the exception makes
    // the whole call fail.
    if (!failures.empty()) {
        throw std::runtime_error(std::to_string(failures.size()) + " of " + counted(options.inputs.size(), "file") +
                                 " failed; first: " + failures.front());
    }
    return 0;
}

}  // namespace tqdepth
