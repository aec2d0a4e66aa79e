/*
 * Builds the packet codec for a compression mode. The mode selects RVL or TC-RVL through the table
 * below, and the format sets the coded width and the decoded frame size. The largest packet size
 * is read from the coder once it is made.
 */
#include "codec/packet_codec.h"

#include "codec/multi_thread_rvl.h"

namespace codec {

const std::map<int, PacketAlgorithm> compressionModeToAlgorithm = {
    {0, PacketAlgorithm::Rvl},
    {1, PacketAlgorithm::TcRvl},
};

PacketCodec makePacketCodec(int mode, int threshold, int width, int height, int bytesPerPixel, TQFormat format) {
    // at() throws std::out_of_range for an unknown mode before anything is built.
    const PacketAlgorithm algorithm = compressionModeToAlgorithm.at(mode);
    PacketCodec made;
    // Two 8-bit pixels travel as one 16-bit pixel.
    made.codedWidth = format == TQ_FORMAT_Y8 ? width / 2 : width;
    // With bytesPerPixel 2 and a Y8 frame 640 wide and 480 high, codedWidth is 320, so frameBytes
    // is 2 x 320 x 480 = 307200.
    made.frameBytes =
        static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(made.codedWidth) * static_cast<size_t>(height);
    if (algorithm == PacketAlgorithm::Rvl) {
        auto coder = std::make_shared<MTRvlCompression>(made.codedWidth, height, bytesPerPixel);
        made.maxPacket = coder->maxPacketSize();
        made.codec = std::move(coder);
    } else {
        auto coder = std::make_shared<MTTCRvlCompression>(made.codedWidth, height, bytesPerPixel);
        coder->setThreshold(threshold);
        made.maxPacket = coder->maxPacketSize();
        made.codec = std::move(coder);
    }
    return made;
}

}  // namespace codec
