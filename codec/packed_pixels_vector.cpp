// Compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512 on x86-64; NEON and SVE on ARM64) and
// dispatched at run time to the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/packed_pixels_vector.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "codec/packed_pixels_vector.h"

HWY_BEFORE_NAMESPACE();
namespace codec {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// Eight pixels of N bits fill exactly N bytes, so one set of byte shuffles over a 16-byte block serves
// every eight pixels. Pixel j starts at byte b = jN/8, bit o = jN%8, and lies in the 24 bits of bytes
// b, b+1, b+2. Its 16-bit lane is built from hi = (b << 8 | b+1) and lo = (b+2 << 8): shifting the 24
// bits left by o and keeping the upper 16 gives hi * 2^o | mulhigh(lo, 2^o), whose top N bits are the
// pixel. The blocks stay 128 bits wide on every target, since the octets are N bytes apart, not 16.
constexpr size_t kOctetPixels = 8;
constexpr size_t kBlockBytes = 16;
constexpr size_t kGroupPixels = 2 * kOctetPixels;
// A shuffle index with the top bit set yields 0.
constexpr uint8_t kZeroByte = 0x80;

template <unsigned N>
struct OctetShuffle {
    HWY_ALIGN uint8_t hi[kBlockBytes];
    HWY_ALIGN uint8_t lo[kBlockBytes];
    HWY_ALIGN uint16_t scale[kOctetPixels];
};

template <unsigned N>
constexpr OctetShuffle<N> MakeShuffle() {
    OctetShuffle<N> sh{};
    for (unsigned j = 0; j < kOctetPixels; ++j) {
        const unsigned bit = j * N;
        const unsigned byte = bit / 8;
        const unsigned offset = bit % 8;
        sh.hi[2 * j] = static_cast<uint8_t>(byte + 1);
        sh.hi[2 * j + 1] = static_cast<uint8_t>(byte);
        sh.lo[2 * j] = kZeroByte;
        sh.lo[2 * j + 1] = offset + N > 16 ? static_cast<uint8_t>(byte + 2) : kZeroByte;
        sh.scale[j] = static_cast<uint16_t>(1u << offset);
    }
    return sh;
}

template <unsigned N>
constexpr OctetShuffle<N> kShuffle = MakeShuffle<N>();

// The table entries of four codes, gathered into one 64-bit value and written with one store: four
// 16-bit stores per quad cost more than the table loads themselves.
constexpr size_t kLookupPixels = 4;
// Four values packed low first land in memory in pixel order only on little-endian processors.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
HWY_INLINE void Lookup4(const uint16_t* HWY_RESTRICT table, const uint16_t* HWY_RESTRICT codes,
                        uint16_t* HWY_RESTRICT dst) {
    const uint64_t values = uint64_t{table[codes[0]]} | uint64_t{table[codes[1]]} << 16 |
                            uint64_t{table[codes[2]]} << 32 | uint64_t{table[codes[3]]} << 48;
    hwy::CopyBytes<sizeof values>(&values, dst);
}

enum class MapKind { Shift, FullScale, Table };

// The eight codes of the octet at s (its 16 bytes all inside the stream).
template <unsigned N, class D8, class D16>
HWY_INLINE hn::Vec<D16> DecodeOctet(D8 d8, D16 d16, const uint8_t* HWY_RESTRICT s, hn::Vec<D8> hiIdx,
                                    hn::Vec<D8> loIdx, hn::Vec<D16> scale) {
    const auto bytes = hn::LoadU(d8, s);
    const auto hi = hn::BitCast(d16, hn::TableLookupBytesOr0(bytes, hiIdx));
    const auto lo = hn::BitCast(d16, hn::TableLookupBytesOr0(bytes, loIdx));
    return hn::ShiftRight<16 - N>(hn::Or(hn::Mul(hi, scale), hn::MulHigh(lo, scale)));
}

template <unsigned N, MapKind kKind>
size_t UnpackRun(const uint8_t* HWY_RESTRICT src, size_t srcSize, uint16_t* HWY_RESTRICT dst, size_t pixels,
                 const CodeMap& map) {
    const hn::FixedTag<uint8_t, kBlockBytes> d8;
    const hn::FixedTag<uint16_t, kOctetPixels> d16;
    constexpr size_t octetBytes = N;
    const OctetShuffle<N>& sh = kShuffle<N>;
    const auto hiIdx = hn::Load(d8, sh.hi);
    const auto loIdx = hn::Load(d8, sh.lo);
    const auto scale = hn::Load(d16, sh.scale);
    const auto maxCode = hn::Set(d16, static_cast<uint16_t>((1u << N) - 1));
    const int shift = static_cast<int>(map.shift);
    const uint16_t* HWY_RESTRICT table = map.table;
    size_t k = 0;
    size_t o = 0;
    for (; k + kGroupPixels <= pixels && o + octetBytes + kBlockBytes <= srcSize;
         k += kGroupPixels, o += 2 * octetBytes) {
        auto a = DecodeOctet<N>(d8, d16, src + o, hiIdx, loIdx, scale);
        auto b = DecodeOctet<N>(d8, d16, src + o + octetBytes, hiIdx, loIdx, scale);
        if constexpr (kKind == MapKind::Table) {
            // No 16-bit gather on most targets: the codes go through memory and each costs a table load.
            HWY_ALIGN uint16_t codes[kGroupPixels];
            hn::Store(a, d16, codes);
            hn::Store(b, d16, codes + kOctetPixels);
            if constexpr (kLittleEndian) {
                for (size_t j = 0; j < kGroupPixels; j += kLookupPixels) {
                    Lookup4(table, codes + j, dst + k + j);
                }
            } else {
                for (size_t j = 0; j < kGroupPixels; ++j) {
                    dst[k + j] = table[codes[j]];
                }
            }
        } else {
            if constexpr (kKind == MapKind::FullScale) {
                // The largest code of the depth becomes 65535: its all-ones mask is that value.
                const auto fullA = hn::VecFromMask(d16, hn::Eq(a, maxCode));
                const auto fullB = hn::VecFromMask(d16, hn::Eq(b, maxCode));
                a = hn::Or(hn::ShiftLeftSame(a, shift), fullA);
                b = hn::Or(hn::ShiftLeftSame(b, shift), fullB);
            } else {
                a = hn::ShiftLeftSame(a, shift);
                b = hn::ShiftLeftSame(b, shift);
            }
            hn::StoreU(a, d16, dst + k);
            hn::StoreU(b, d16, dst + k + kOctetPixels);
        }
    }
    return k;
}

template <unsigned N>
size_t UnpackBits(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels, const CodeMap& map) {
    switch (map.kind) {
        case CodeMap::Kind::Shift:
            return UnpackRun<N, MapKind::Shift>(src, srcSize, dst, pixels, map);
        case CodeMap::Kind::ShiftFullScale:
            return UnpackRun<N, MapKind::FullScale>(src, srcSize, dst, pixels, map);
        case CodeMap::Kind::Table:
            return UnpackRun<N, MapKind::Table>(src, srcSize, dst, pixels, map);
    }
    return 0;
}

#endif

size_t UnpackPacked(unsigned bits, const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                    const CodeMap& map) {
#if HWY_TARGET == HWY_SCALAR
    // One lane at a time is the portable path's work: it does every pixel itself.
    (void)bits, (void)src, (void)srcSize, (void)dst, (void)pixels, (void)map;
    return 0;
#else
    switch (bits) {
        case kPacked10Bits:
            return UnpackBits<kPacked10Bits>(src, srcSize, dst, pixels, map);
        case kPacked11Bits:
            return UnpackBits<kPacked11Bits>(src, srcSize, dst, pixels, map);
        case kPacked12Bits:
            return UnpackBits<kPacked12Bits>(src, srcSize, dst, pixels, map);
        case kPacked14Bits:
            return UnpackBits<kPacked14Bits>(src, srcSize, dst, pixels, map);
        default:
            return 0;
    }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace codec
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace codec {

HWY_EXPORT(UnpackPacked);

size_t unpackPackedVector(unsigned bits, const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                          const CodeMap& map) {
    return HWY_DYNAMIC_DISPATCH(UnpackPacked)(bits, src, srcSize, dst, pixels, map);
}

}  // namespace codec
#endif
