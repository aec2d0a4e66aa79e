// The four-band TC-RVL packet decoder on packets from outside.
#include "codec/multi_thread_rvl.h"
#include "fuzz/decoder_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tqfuzz::fuzzDecoder<codec::MTTCRvlCompression>(data, size);
}
