// The codec interface of the RVL family: whole frames of 16-bit depth in, code streams or packets out,
// and back. Codecs work on raw buffers only and know nothing of frames. The codec classes are exported
// from libcodecfilter, so a caller can code buffers without going through frames and filters.
#pragma once

// Marks a class whose members libcodecfilter exports; everything else in the library stays hidden.
#define TQ_CODEC_API __attribute__((visibility("default")))

namespace codec {

// What a codec returns instead of a byte count when it cannot do the work without reading or writing
// outside the buffers it was given (a corrupt or truncated stream, a header that disagrees with the
// frame, an output buffer too small).
constexpr int kCodecError = -1;

// Every call takes the size of its input and of its output, so no stream or header content can make a
// codec reach past either buffer. Owners hold codecs in shared pointers whose deleters delete the
// concrete type.
class TQ_CODEC_API ICompression {
public:
    // Bytes written to output, or kCodecError.
    virtual int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) = 0;
    // Bytes written to output (two per decoded pixel), or kCodecError.
    virtual int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                 int outputBytes) = 0;

protected:
    ~ICompression() = default;
};

}  // namespace codec
