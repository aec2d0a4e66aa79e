// The TC-RVL stream (no header) decoder on packets from outside.
#include "codec/tc_rvl_codec.h"
#include "fuzz/decoder_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tqfuzz::fuzzDecoder<codec::TCRvlCompression>(data, size);
}
