#include "codec/rvl_neon_codec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "codec/crc8.h"
#include "codec/rvl_code.h"
#include "codec/rvl_packet.h"

namespace codec {

namespace {

using rvl::load16;
using rvl::load32;
using rvl::store16;
using rvl::store32;
using rvl::unzigzag;
using rvl::zigzag;

constexpr int kLanes = 8;       // pixels per group, one accumulator each
constexpr size_t kRawTail = 7;  // a run or frame ends in at most this many raw pixels
constexpr uint8_t kLengthContinue = 255;
constexpr uint16_t kFlagWritten = 1;

// Group flags, in the top two bits of the group's first word.
constexpr uint32_t kFlagShift = 30;
constexpr uint32_t kGroupPlain = 0;  // 16 bytes: two 15-bit pixel values per word
constexpr uint32_t kGroupInvalid = 1;
constexpr uint32_t kGroupWide = 2;    // 16 bytes: two 15-bit zigzag deltas per word
constexpr uint32_t kGroupNarrow = 3;  // 8 bytes: four 7-bit zigzag deltas per word
constexpr uint32_t kNarrowBits = 7;
constexpr uint32_t kNarrowMask = (1u << kNarrowBits) - 1;
constexpr uint32_t kWideBits = 15;
constexpr uint32_t kWideMask = (1u << kWideBits) - 1;
constexpr size_t kNarrowGroupBytes = 8;
constexpr size_t kWideGroupBytes = 16;

bool fail(const char* message) {
    std::printf("%s\n", message);
    return false;
}

constexpr const char* kCorruptPayload = "Error: package payload is corrupt or truncated!";

// Decodes pixels pixels from the payload [p, end) into out, which holds them.
bool decodePayload(const unsigned char* p, const unsigned char* const end, unsigned char* out, size_t pixels) {
    uint32_t lanes[kLanes] = {};
    size_t remaining = pixels;
    // A run length: 255 per byte of 255, plus the first byte below 255. Longer than what is left of the
    // frame only in a corrupt packet.
    auto readLength = [&](size_t& length) {
        size_t n = 0;
        for (;;) {
            if (p == end) {
                return false;
            }
            const uint8_t b = *p++;
            n += b;
            if (n > remaining) {
                return false;
            }
            if (b != kLengthContinue) {
                length = n;
                return true;
            }
        }
    };
    auto copyRaw = [&](size_t count) {
        if (static_cast<size_t>(end - p) < 2 * count) {
            return false;
        }
        std::memcpy(out, p, 2 * count);
        p += 2 * count;
        out += 2 * count;
        return true;
    };
    while (remaining > kRawTail) {
        size_t zeros = 0;
        if (!readLength(zeros)) {
            return fail(kCorruptPayload);
        }
        std::memset(out, 0, 2 * zeros);
        out += 2 * zeros;
        remaining -= zeros;
        if (remaining <= kRawTail) {
            const bool ok = copyRaw(remaining);
            remaining = 0;
            return ok || fail(kCorruptPayload);
        }
        size_t length = 0;
        if (!readLength(length)) {
            return fail(kCorruptPayload);
        }
        remaining -= length;
        for (size_t groups = length / kLanes; groups != 0; --groups) {
            if (end - p < 4) {
                return fail(kCorruptPayload);
            }
            const uint32_t first = load32(p);
            const uint32_t flag = first >> kFlagShift;
            if (flag == kGroupNarrow) {
                if (static_cast<size_t>(end - p) < kNarrowGroupBytes) {
                    return fail(kCorruptPayload);
                }
                const uint32_t second = load32(p + 4);
                for (int i = 0; i < 4; ++i) {
                    lanes[i] += static_cast<uint32_t>(unzigzag((first >> (kNarrowBits * i)) & kNarrowMask));
                    lanes[i + 4] += static_cast<uint32_t>(unzigzag((second >> (kNarrowBits * i)) & kNarrowMask));
                }
                for (int i = 0; i < kLanes; ++i) {
                    store16(out + 2 * i, static_cast<uint16_t>(lanes[i]));
                }
                p += kNarrowGroupBytes;
            } else if (flag == kGroupInvalid) {
                return fail("Error: low bit flag is invalid!");
            } else {
                if (static_cast<size_t>(end - p) < kWideGroupBytes) {
                    return fail(kCorruptPayload);
                }
                if (flag == kGroupWide) {
                    for (int j = 0; j < 4; ++j) {
                        const uint32_t word = load32(p + 4 * j);
                        lanes[2 * j] += static_cast<uint32_t>(unzigzag(word & kWideMask));
                        lanes[2 * j + 1] += static_cast<uint32_t>(unzigzag((word >> kWideBits) & kWideMask));
                    }
                    for (int i = 0; i < kLanes; ++i) {
                        store16(out + 2 * i, static_cast<uint16_t>(lanes[i]));
                    }
                } else {
                    // Plain values stand for themselves and leave the lanes as they were.
                    for (int j = 0; j < 4; ++j) {
                        const uint32_t word = load32(p + 4 * j);
                        store16(out + 4 * j, static_cast<uint16_t>(word & kWideMask));
                        store16(out + 4 * j + 2, static_cast<uint16_t>((word >> kWideBits) & kWideMask));
                    }
                }
                p += kWideGroupBytes;
            }
            out += 2 * kLanes;
        }
        if (!copyRaw(length % kLanes)) {
            return fail(kCorruptPayload);
        }
    }
    return copyRaw(remaining) || fail(kCorruptPayload);
}

// Output bounded by its capacity; once a write does not fit, nothing more is written.
class ByteWriter {
public:
    ByteWriter(unsigned char* begin, unsigned char* end) : cursor_(begin), end_(end) {}

    unsigned char* reserve(size_t bytes) {
        if (overflow_ || static_cast<size_t>(end_ - cursor_) < bytes) {
            overflow_ = true;
            return nullptr;
        }
        unsigned char* at = cursor_;
        cursor_ += bytes;
        return at;
    }
    void putLength(size_t length) {
        unsigned char* at = reserve(length / kLengthContinue + 1);
        if (at != nullptr) {
            writeLength(at, length);
        }
    }
    static size_t lengthBytes(size_t length) { return length / kLengthContinue + 1; }
    static void writeLength(unsigned char* at, size_t length) {
        std::memset(at, kLengthContinue, length / kLengthContinue);
        at[length / kLengthContinue] = static_cast<uint8_t>(length % kLengthContinue);
    }
    void putBytes(const unsigned char* data, size_t bytes) {
        unsigned char* at = reserve(bytes);
        if (at != nullptr) {
            std::memcpy(at, data, bytes);
        }
    }
    unsigned char* cursor() const { return cursor_; }
    // Drops `bytes` bytes at `at`, moving what follows back.
    void erase(unsigned char* at, size_t bytes) {
        std::memmove(at, at + bytes, static_cast<size_t>(cursor_ - (at + bytes)));
        cursor_ -= bytes;
    }
    bool overflowed() const { return overflow_; }

private:
    unsigned char* cursor_;
    unsigned char* end_;
    bool overflow_ = false;
};

// Codes the eight pixels at px as one group against the lanes, in the narrowest form that holds them.
// False, with the lanes unchanged, when no form does: a pixel of 32768 or more whose lane is too far from
// it for a 15-bit delta.
bool encodeGroup(const unsigned char* px, uint32_t (&lanes)[kLanes], ByteWriter& writer) {
    uint32_t codes[kLanes];
    int32_t deltas[kLanes];
    uint32_t widest = 0;
    uint32_t highest = 0;
    for (int i = 0; i < kLanes; ++i) {
        const uint16_t pixel = load16(px + 2 * i);
        deltas[i] = static_cast<int16_t>(static_cast<uint16_t>(pixel - static_cast<uint16_t>(lanes[i])));
        codes[i] = zigzag(deltas[i]);
        widest = std::max(widest, codes[i]);
        highest = std::max<uint32_t>(highest, pixel);
    }
    if (widest <= kNarrowMask) {
        unsigned char* at = writer.reserve(kNarrowGroupBytes);
        if (at != nullptr) {
            uint32_t first = kGroupNarrow << kFlagShift;
            uint32_t second = 0;
            for (int i = 0; i < 4; ++i) {
                first |= codes[i] << (kNarrowBits * i);
                second |= codes[i + 4] << (kNarrowBits * i);
            }
            store32(at, first);
            store32(at + 4, second);
        }
    } else if (widest <= kWideMask || highest <= kWideMask) {
        const bool wide = widest <= kWideMask;
        unsigned char* at = writer.reserve(kWideGroupBytes);
        if (at != nullptr) {
            for (int j = 0; j < 4; ++j) {
                const uint32_t a = wide ? codes[2 * j] : load16(px + 4 * j);
                const uint32_t b = wide ? codes[2 * j + 1] : load16(px + 4 * j + 2);
                uint32_t word = a | (b << kWideBits);
                if (j == 0) {
                    word |= (wide ? kGroupWide : kGroupPlain) << kFlagShift;
                }
                store32(at + 4 * j, word);
            }
        }
        if (!wide) {
            return true;  // plain values leave the lanes alone
        }
    } else {
        return false;
    }
    for (int i = 0; i < kLanes; ++i) {
        lanes[i] += static_cast<uint32_t>(deltas[i]);
    }
    return true;
}

// The payload of pixels pixels at in, mirroring decodePayload step by step.
void encodePayload(const unsigned char* in, size_t pixels, ByteWriter& writer) {
    uint32_t lanes[kLanes] = {};
    size_t pos = 0;
    size_t remaining = pixels;
    auto pixelAt = [&](size_t i) { return load16(in + 2 * i); };
    while (remaining > kRawTail && !writer.overflowed()) {
        size_t zeros = 0;
        while (zeros < remaining && pixelAt(pos + zeros) == 0) {
            ++zeros;
        }
        writer.putLength(zeros);
        pos += zeros;
        remaining -= zeros;
        if (remaining <= kRawTail) {
            break;
        }
        size_t nonzeros = 0;
        while (nonzeros < remaining && pixelAt(pos + nonzeros) != 0) {
            ++nonzeros;
        }
        // The run's length goes before its groups but is known only once they are coded: room for the
        // longest code is kept, and given back when a group that no form holds cuts the run short.
        const size_t reserved = ByteWriter::lengthBytes(nonzeros);
        unsigned char* lengthAt = writer.reserve(reserved);
        size_t groups = 0;
        bool cut = false;
        while ((groups + 1) * kLanes <= nonzeros && !writer.overflowed()) {
            if (!encodeGroup(in + 2 * (pos + groups * kLanes), lanes, writer)) {
                cut = true;
                break;
            }
            ++groups;
        }
        // A cut run ends with the first seven pixels of the group as raw values; the next run starts at
        // its eighth pixel with an empty zero run.
        const size_t length = cut ? groups * kLanes + kRawTail : nonzeros;
        writer.putBytes(in + 2 * (pos + groups * kLanes), 2 * (length - groups * kLanes));
        if (writer.overflowed()) {
            return;
        }
        ByteWriter::writeLength(lengthAt, length);
        const size_t used = ByteWriter::lengthBytes(length);
        if (used < reserved) {
            writer.erase(lengthAt + used, reserved - used);
        }
        pos += length;
        remaining -= length;
    }
    writer.putBytes(in + 2 * pos, 2 * remaining);
}

}  // namespace

RvlNeonCompression::RvlNeonCompression(int width, int height, int bytesPerPixel)
    : width(width),
      height(height),
      bytesPerPixel(bytesPerPixel),
      version(packet::kVersion),
      algorithmType(packet::kAlgorithmRvlNeon) {}

uint8_t RvlNeonCompression::crc8_maxim(const unsigned char* data, unsigned short length) {
    return crc8Maxim(data, length);
}

void RvlNeonCompression::getVersion() const {
    packet::printVersion("RVL NEON compression", version);
}

size_t RvlNeonCompression::maxPacketSize() const {
    if (width < 0 || height < 0) {
        return 0;
    }
    // At most three payload bytes per pixel: a pixel costs two at most, and every run (of at least two
    // pixels, or of seven after a cut) adds two length bytes plus one per 255 pixels.
    return packet::kNeonPayloadOffset + 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
}

void RvlNeonCompression::WriteInfo_LE(unsigned char* header) const {
    const float raw = static_cast<float>(width) * static_cast<float>(height) * static_cast<float>(bytesPerPixel);
    packet::write32(header + packet::kMagicOffset, packet::kMagic);
    packet::write32(header + packet::kVersionOffset, version);
    packet::write16(header + packet::kAlgorithmOffset, packet::kAlgorithmRvlNeon);
    packet::write16(header + packet::kWidthOffset, static_cast<uint16_t>(width));
    packet::write16(header + packet::kHeightOffset, static_cast<uint16_t>(height));
    packet::write16(header + packet::kBytesPerPixelOffset, static_cast<uint16_t>(bytesPerPixel));
    packet::writeFloat(header + packet::kRatioOffset, packageSize == 0 ? 0.0f : raw / static_cast<float>(packageSize));
    packet::write16(header + packet::kNeonFlagOffset, kFlagWritten);
    packet::write32(header + packet::kNeonPackageSizeOffset, packageSize);
}

void RvlNeonCompression::ReadInfo_LE(const unsigned char* header) {
    algorithmType = packet::read16(header + packet::kAlgorithmOffset);
    width = packet::read16(header + packet::kWidthOffset);
    height = packet::read16(header + packet::kHeightOffset);
    bytesPerPixel = packet::read16(header + packet::kBytesPerPixelOffset);
}

int RvlNeonCompression::decompressBuffer(const unsigned char* packet, int packetBytes, unsigned char* output,
                                         int outputBytes) {
    if (packet == nullptr || packetBytes < static_cast<int>(packet::kHeaderBytes)) {
        fail("Error: package is shorter than its header!");
        return -1;
    }
    if (packet::read16(packet + packet::kAlgorithmOffset) != packet::kAlgorithmRvlNeon) {
        fail("Error: The type of algorithm is not RIL NEON");
        return -1;
    }
    size_t payload = packet::kHeaderBytes;
    if (packet::read32(packet + packet::kVersionOffset) == packet::kVersion) {
        if (packetBytes < static_cast<int>(packet::kNeonPayloadOffset)) {
            fail("Error: package is shorter than its header!");
            return -1;
        }
        if (crc8Maxim(packet, packet::kNeonCrcOffset + 1) != 0) {
            fail("Error: crc-8 check failed!");
            return -1;
        }
        if (packet::read32(packet + packet::kMagicOffset) != packet::kMagic ||
            packet::read16(packet + packet::kWidthOffset) != width ||
            packet::read16(packet + packet::kHeightOffset) != height ||
            packet::read16(packet + packet::kBytesPerPixelOffset) != bytesPerPixel) {
            fail("Error: magic num and dimention don't match");
            return -1;
        }
        if (packet::read32(packet + packet::kNeonPackageSizeOffset) != static_cast<uint32_t>(packetBytes)) {
            fail("Error: received package size don't match parsed package size!");
            return -1;
        }
        payload = packet::kNeonPayloadOffset;
    }
    if (width < 0 || height < 0) {
        fail("Error: output buffer cannot hold the frame!");
        return -1;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (pixels > INT_MAX / 2 || outputBytes < 0 || 2 * pixels > static_cast<size_t>(outputBytes) ||
        (pixels > 0 && output == nullptr)) {
        fail("Error: output buffer cannot hold the frame!");
        return -1;
    }
    if (!decodePayload(packet + payload, packet + packetBytes, output, pixels)) {
        return -1;
    }
    return static_cast<int>(2 * pixels);
}

int RvlNeonCompression::compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                       int outputBytes) {
    if (width < 0 || height < 0 || width > packet::kMaxSide || height > packet::kMaxSide || bytesPerPixel <= 0 ||
        bytesPerPixel > packet::kMaxSide || output == nullptr || outputBytes < 0) {
        return -1;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (inputBytes < 0 || static_cast<size_t>(inputBytes) < 2 * pixels || (pixels > 0 && input == nullptr) ||
        static_cast<size_t>(outputBytes) < packet::kNeonPayloadOffset) {
        return -1;
    }
    ByteWriter writer(output + packet::kNeonPayloadOffset, output + outputBytes);
    encodePayload(input, pixels, writer);
    if (writer.overflowed()) {
        return -1;
    }
    packageSize = static_cast<uint32_t>(writer.cursor() - output);
    flag = 1;
    // Bytes the header does not define are zero, so equal frames give equal packets.
    std::memset(output, 0, packet::kHeaderBytes);
    WriteInfo_LE(output);
    output[packet::kNeonCrcOffset] = crc8Maxim(output, packet::kHeaderBytes);
    return static_cast<int>(packageSize);
}

}  // namespace codec
