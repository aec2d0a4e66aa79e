// MTRvlCompression and MTTCRvlCompression: a frame split into four horizontal bands, coded side by side
// with RVL or TC-RVL on up to four threads (one per core, the caller's among them), behind the 256-byte
// packet header that records the geometry and the size of every band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/compression.h"

namespace codec {

class TQ_CODEC_API RvlCompression;
class TQ_CODEC_API TCRvlCompression;

// What the two multi-thread codecs share: the packet layout, the band state and the header, with the band
// coder (RVL or TC-RVL) as the one difference. Built for those two coders only.
template <class BandCoder>
class TQ_CODEC_API MultiThreadRvl : public ICompression {
public:
    // A frame is coded as this many horizontal bands.
    static constexpr int kBandCount = 4;

    // A packet: header, then the four band streams back to back. kCodecError when the geometry does not
    // fit the header's 16-bit fields, the input is smaller than the frame, or the output cannot hold the
    // packet.
    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;
    // The frame of a packet. kCodecError when the header's algorithm, width, height or bytes per pixel
    // disagree with this codec, the band sizes run past the packet, a band stream is corrupt, or the
    // output cannot hold the frame.
    int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;

    void WriteInfo_LE(unsigned char* header) const;
    // Copies the four band sizes of a header into the codec.
    void ReadInfo_LE(const unsigned char* header);
    void getVersion() const;

    // Largest packet the codec writes for a frame of this geometry.
    size_t maxPacketSize() const;

    uint32_t segmentSize(int band) const { return encodedSizes[band]; }
    uint32_t decodedSize(int band) const { return decodedSizes[band]; }

protected:
    MultiThreadRvl(int width, int height, int bytesPerPixel, int threshold);
    ~MultiThreadRvl() = default;

    int width;
    int height;
    int bytesPerPixel;
    uint32_t encodedSizes[kBandCount] = {};
    uint32_t decodedSizes[kBandCount] = {};
    int threshold;  // written to the header and given to TC-RVL band coders; RVL leaves it 0
    uint32_t version;
    std::vector<unsigned char> scratch;  // the band streams, each in a region that holds its worst case

private:
    BandCoder makeCoder() const;
};

extern template class TQ_CODEC_API MultiThreadRvl<RvlCompression>;
extern template class TQ_CODEC_API MultiThreadRvl<TCRvlCompression>;

class TQ_CODEC_API MTRvlCompression final : public MultiThreadRvl<RvlCompression> {
public:
    MTRvlCompression(int width, int height, int bytesPerPixel);
};

class TQ_CODEC_API MTTCRvlCompression final : public MultiThreadRvl<TCRvlCompression> {
public:
    MTTCRvlCompression(int width, int height, int bytesPerPixel);

    void setThreshold(int value) { threshold = value; }
    int getThreshold() const { return threshold; }
};

}  // namespace codec
