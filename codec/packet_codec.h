// The packet codec the compression and decompression filters share: the compression mode picks the
// multi-thread RVL or TC-RVL codec, and 8-bit frames are coded as 16-bit pixels of half the width.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "codec/compression.h"
#include "tequra/types.h"

namespace codec {

enum class PacketAlgorithm { Rvl, TcRvl };

// Compression mode to codec algorithm; a mode missing from the table is an out-of-range lookup.
extern const std::map<int, PacketAlgorithm> compressionModeToAlgorithm;

struct PacketCodec {
    std::shared_ptr<ICompression> codec;
    int codedWidth = 0;     // the frame's width, halved for 8-bit frames
    size_t maxPacket = 0;   // the largest packet the codec writes for a frame
    size_t frameBytes = 0;  // bytesPerPixel x codedWidth x height: what a packet decodes to
};

// Throws std::out_of_range for a mode missing from compressionModeToAlgorithm.
PacketCodec makePacketCodec(int mode, int threshold, int width, int height, int bytesPerPixel, TQFormat format);

}  // namespace codec
