// The tool's PNG reader on files from outside, as depth and as disparity codes.
#include "fuzz/image_reader_harness.h"
#include "tools/tqdepth/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tqfuzz::fuzzImageReader(
        data, size,
        [](FILE* f, const std::string& path, tqdepth::SampleKind kind) { return tqdepth::probePng(f, path, kind); },
        [](FILE* f, const std::string& path, tqdepth::SampleKind kind) { return tqdepth::readPng(f, path, kind); });
}
