// The unpack kernels of libcodecfilter, built into the test: packed streams of every bit depth against a
// bit-by-bit reference at pixel counts on and off the 16-pixel groups, each code map, refusals of short
// input, and the run-length records and planar combination. The *_portable_test program runs the same
// cases without vector code.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/depth_words.h"
#include "codec/packed_pixels.h"
#include "codec/run_length.h"
#include "codec/raw_formats_reference.h"

namespace {

using codec::CodeMap;

// Supported depths. The refusal test shows that 13 and 16 are rejected.
const unsigned kBitDepths[] = {10, 11, 12, 14};
// On and off whole groups of 16, with tails of every length class, and one long run for the vector loop.
const size_t kPixelCounts[] = {0, 1, 3, 7, 8, 15, 16, 17, 31, 32, 33, 47, 100, 255, 256, 1021, 4096};

// The expected output of one code through a map, written out from the maps' descriptions.
uint16_t mapped(uint32_t code, unsigned bits, const CodeMap& map) {
    switch (map.kind) {
        case CodeMap::Kind::Shift:
            return static_cast<uint16_t>(code << map.shift);
        case CodeMap::Kind::ShiftFullScale:
            return code == (1u << bits) - 1 ? 65535 : static_cast<uint16_t>(code << map.shift);
        case CodeMap::Kind::Table:
            return map.table[code];
    }
    // Reached only for a kind outside the three enumerated ones.
    return 0;
}

std::vector<uint16_t> someTable() {
    std::vector<uint16_t> table(codec::kRawCodeCount);
    // Entries are truncated to 16 bits. They differ from the code index, so a wrong index or a
    // skipped lookup shows up.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 7919u + 13u);
    return table;
}

TEST(PackedPixels, EveryBitDepthMatchesTheBitStreamAtEveryPixelCount) {
    const std::vector<uint16_t> table = someTable();
    const CodeMap maps[] = {CodeMap::plain(), CodeMap::shifted(2), CodeMap::shifted(4), CodeMap::fullScale(4),
                            CodeMap::lookup(table.data())};
    for (unsigned bits : kBitDepths) {
        for (size_t count : kPixelCounts) {
            // Random codes plus the extremes, so every bit position of every lane is seen set and clear.
            std::vector<uint32_t> codes = rawref::randomValues(count, bits, bits * 1000 + static_cast<uint32_t>(count));
            // With more than two pixels, the first and last are all ones and the middle is zero,
            // so the extremes always land at both ends of the stream.
            if (count > 2) {
                codes[0] = (1u << bits) - 1;
                codes[count - 1] = (1u << bits) - 1;
                codes[count / 2] = 0;
            }
            // Exactly the bytes the pixels occupy: reading one more is an out-of-bounds access.
            const std::vector<uint8_t> stream = rawref::packStream(codes, bits);
            // The size is the bit total rounded up to bytes. For example, 12 bits × 17 pixels =
            // 204 bits needs 26 bytes.
            ASSERT_EQ(stream.size(), codec::packedByteCount(bits, count));
            // The reference packer and unpacker must agree before they can judge the kernel.
            ASSERT_EQ(rawref::unpackStream(stream, bits, count), codes);
            for (const CodeMap& map : maps) {
                SCOPED_TRACE(::testing::Message() << bits << " bits, " << count << " pixels, map "
                                                  << static_cast<int>(map.kind) << " shift " << map.shift);
                std::vector<uint16_t> out(count + 1, 0xABCD);  // one guard value after the pixels
                ASSERT_TRUE(codec::unpackPackedPixels(bits, stream.data(), stream.size(), out.data(), count, map));
                for (size_t k = 0; k < count; ++k) {
                    ASSERT_EQ(out[k], mapped(codes[k], bits, map)) << "pixel " << k;
                }
                // The guard after the pixels catches a tail loop that writes a whole group of 16.
                EXPECT_EQ(out[count], 0xABCD) << "wrote past the pixels";
            }
        }
    }
}

TEST(PackedPixels, WorkedValues) {
    // Bits are read from the top of each byte first: 0xFF and the top two bits of 0xC0 form ten
    // ones, which is 1023.
    const uint8_t tenBit[] = {0xFF, 0xC0, 0x00, 0x00, 0x00};
    uint16_t out[4] = {};
    ASSERT_TRUE(codec::unpackPackedPixels(10, tenBit, sizeof tenBit, out, 4, CodeMap::plain()));
    EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{1023, 0, 0, 0}));

    const uint8_t twelveBit[] = {0xAB, 0xCD, 0xEF};
    ASSERT_TRUE(codec::unpackPackedPixels(12, twelveBit, sizeof twelveBit, out, 2, CodeMap::plain()));
    // The 12-bit codes are 0xABC and 0xDEF.
    EXPECT_EQ(std::vector<uint16_t>(out, out + 2), (std::vector<uint16_t>{2748, 3567}));
    ASSERT_TRUE(codec::unpackPackedPixels(12, twelveBit, sizeof twelveBit, out, 2, CodeMap::shifted(4)));
    // Shifted by 4: 0xABC0 and 0xDEF0.
    EXPECT_EQ(std::vector<uint16_t>(out, out + 2), (std::vector<uint16_t>{43968, 57072}));
}

TEST(PackedPixels, RefusesWhatItCannotUnpackWithoutWriting) {
    const std::vector<uint8_t> stream(64, 0x55);
    std::vector<uint16_t> out(64, 7);
    struct Case {
        const char* name;
        unsigned bits;
        size_t srcSize;
        size_t pixels;
        CodeMap map;
    };
    // 10 bits × 16 pixels needs 20 bytes, so 19 is short. 12 bits × 17 pixels needs 26 bytes, so
    // 25 is short.
    const Case cases[] = {
        {"bit depth 13", 13, 64, 16, CodeMap::plain()},
        {"bit depth 16", 16, 64, 16, CodeMap::plain()},
        {"one byte short", 10, 19, 16, CodeMap::plain()},
        {"short tail byte", 12, 25, 17, CodeMap::plain()},
        {"table map without table", 14, 64, 16, CodeMap::lookup(nullptr)},
        {"shift of 16", 10, 64, 16, CodeMap::shifted(16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(codec::unpackPackedPixels(c.bits, stream.data(), c.srcSize, out.data(), c.pixels, c.map));
        // Every refusal must leave the output untouched, including a partial first group.
        EXPECT_EQ(out, std::vector<uint16_t>(64, 7));
    }
    EXPECT_FALSE(codec::unpackPackedPixels(10, nullptr, 64, out.data(), 4, CodeMap::plain()));
    // Zero pixels with no source and no destination is success.
    EXPECT_TRUE(codec::unpackPackedPixels(10, nullptr, 0, nullptr, 0, CodeMap::plain()));
}

TEST(RunLength, RecordsDecodeToExactlyTheDestination) {
    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        size_t dstLength;
        bool ok;
        std::vector<uint8_t> expected;
    };
    // A record byte with the top bit set repeats the next byte (low 7 bits) times; otherwise it is
    // followed by that many literal bytes. For example, 0x83 0x07 gives 7, 7, 7. Empty records
    // still use their bytes, and the output must be filled exactly: 0x84 for 3 bytes fails, and so
    // does 0x82.
    const Case cases[] = {
        {"run of three", {0x83, 0x07}, 3, true, {7, 7, 7}},
        {"run then literal", {0x82, 0x01, 0x02, 0xAA, 0xBB}, 4, true, {1, 1, 0xAA, 0xBB}},
        {"empty run and empty literal", {0x80, 0x09, 0x00, 0x81, 0x05}, 1, true, {5}},
        {"one byte too many", {0x84, 0x07}, 3, false, {}},
        {"one byte too few", {0x82, 0x07}, 3, false, {}},
        {"literal runs past the source", {0x03, 0x01, 0x02}, 3, false, {}},
        {"run without its byte", {0x01, 0x09, 0x82}, 3, false, {}},
        {"empty source, empty destination", {}, 0, true, {}},
        {"empty source, bytes wanted", {}, 2, false, {}},
        {"empty runs into an empty destination", {0x80, 0x09, 0x80, 0x01}, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> dst(c.dstLength);
        const bool ok = codec::rleUnpack(c.records.data(), c.records.size(), dst.data(), dst.size());
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(dst, c.expected);
        }
        // The same records as the device stores them.
        const std::vector<uint8_t> swapped = rawref::swapWords(c.records);
        // Only streams of even length are checked in stored form here. Odd lengths are covered by
        // the next test.
        if (swapped.size() == c.records.size() && c.records.size() % 2 == 0) {
            std::vector<uint8_t> dst2(c.dstLength);
            EXPECT_EQ(codec::rleUnpackSwapped(swapped.data(), swapped.size(), dst2.data(), dst2.size()), c.ok);
            if (c.ok) {
                EXPECT_EQ(dst2, c.expected);
            }
        }
    }
}

TEST(RunLength, SwappedStreamsOfImagesDecodeAtAnyLength) {
    for (size_t maxLiteral : {1, 5, 127}) {
        SCOPED_TRACE(maxLiteral);
        std::vector<uint8_t> bytes = rawref::randomBytes(3000, static_cast<uint32_t>(maxLiteral));
        std::fill(bytes.begin() + 100, bytes.begin() + 400, 0x42);  // long runs
        std::vector<uint8_t> records = rawref::encodeRecords(bytes, maxLiteral);
        // A lone 0 is an empty literal record, so the decoded bytes stay the same while the stream
        // length becomes odd.
        if (records.size() % 2 == 0) records.push_back(0);  // an odd stream whose last byte is an empty record
        const std::vector<uint8_t> stored = rawref::swapWords(records);
        // After swapping, the stream must still be odd, so the decoder's handling of a final
        // unpaired byte is tested.
        ASSERT_EQ(stored.size() % 2, 1u);
        std::vector<uint8_t> dst(bytes.size());
        ASSERT_TRUE(codec::rleUnpackSwapped(stored.data(), stored.size(), dst.data(), dst.size()));
        EXPECT_EQ(dst, bytes);
        // Without the trailing empty record the stream is even and decodes the same.
        records.pop_back();
        if (records.size() % 2 == 0) {
            const std::vector<uint8_t> even = rawref::swapWords(records);
            ASSERT_TRUE(codec::rleUnpackSwapped(even.data(), even.size(), dst.data(), dst.size()));
            EXPECT_EQ(dst, bytes);
        }
    }
}

TEST(RunLength, SwapHighLowByteRoundsUpToWholeWords) {
    const uint8_t src[] = {1, 2, 3, 4, 5, 6};
    uint8_t dst[6] = {};
    // A length of 5 still swaps 6 bytes. dst[4] = 6 and dst[5] = 5 show that the sixth source byte
    // was read.
    codec::swapHighLowByte(src, 5, dst);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5}));
}

TEST(RunLength, PlanarImagesCombineTo14BitValues) {
    for (size_t width : {4, 8, 12, 64}) {
        for (size_t height : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height);
            const std::vector<uint32_t> values =
                rawref::randomValues(width * height, 14, static_cast<uint32_t>(width * 10 + height));
            const std::vector<uint8_t> planar = rawref::planarOf(values, width, height);
            // The planar size must match what the encoder produced for every width and height
            // tried.
            ASSERT_EQ(planar.size(), codec::planarImageSize(width, height));
            std::vector<uint16_t> out(width * height);
            codec::combine14BitPixel(planar.data(), width, height, out.data());
            EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), values);
        }
    }
    EXPECT_TRUE(codec::planarWidthSupported(1280));
    // Width 1280 is accepted and width 6 is refused.
    EXPECT_FALSE(codec::planarWidthSupported(6));
}

TEST(DepthWords, PerPixelRules) {
    const std::vector<uint16_t> in = {0, 1, 3, 4, 1023, 4095, 65535, 32768, 0, 9};
    std::vector<uint16_t> out(in.size());
    codec::leftAlignY16_10Bit(in.data(), out.data(), 5, 2);
    // Each value is multiplied by 64 and wraps in 16 bits: 1023 gives 65472, and 65535 also gives
    // 65472. The 5 and 2 cover all 10 values.
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], static_cast<uint16_t>(in[i] * 64)) << i;
    codec::dropPixelOffsetBits(in.data(), out.data(), in.size());
    // Divides by 4, dropping the low two bits: 65535 gives 16383, and 3 gives 0.
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i] / 4) << i;
    // The mask is prefilled with 9, so every entry must be written.
    std::vector<uint8_t> mask(in.size(), 9);
    codec::markConfidentDepth(in.data(), in.size(), 4095, mask.data());
    // 255 only for values above 0 and below the limit 4095. Zero, the limit itself and anything
    // higher all give 0.
    EXPECT_EQ(mask, (std::vector<uint8_t>{0, 255, 255, 255, 255, 0, 0, 0, 0, 255}));
}

}  // namespace
