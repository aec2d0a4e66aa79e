// The tool's binary PGM reader on files from outside.
#include "fuzz/image_reader_harness.h"
#include "tools/tqdepth/pgm_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tqfuzz::fuzzImageReader(
        data, size, [](FILE* f, const std::string& path, tqdepth::SampleKind) { return tqdepth::probePgm(f, path); },
        [](FILE* f, const std::string& path, tqdepth::SampleKind) { return tqdepth::readPgm(f, path); });
}
