// The tool's image readers on files from outside: the bytes are opened as a file in memory and probed,
// then read as depth and as disparity codes. Refusing a file is the reader's ImageError; anything else
// that escapes (another exception, a crash) is a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tqdepth/image_io.h"

namespace tqfuzz {

struct MemoryFile {
    MemoryFile(const uint8_t* data, size_t size)
        : file(size == 0 ? nullptr : fmemopen(const_cast<uint8_t*>(data), size, "rb")) {}
    ~MemoryFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    FILE* file;
};

template <class Probe, class Read>
int fuzzImageReader(const uint8_t* data, size_t size, Probe&& probe, Read&& read) {
    const std::string path = "fuzz-input";
    for (tqdepth::SampleKind kind : {tqdepth::SampleKind::Depth, tqdepth::SampleKind::DisparityCodes}) {
        MemoryFile probed(data, size);
        MemoryFile read_(data, size);
        if (probed.file == nullptr || read_.file == nullptr) {
            return 0;
        }
        try {
            const tqdepth::ImageInfo info = probe(probed.file, path, kind);
            const tqdepth::DepthImage image = read(read_.file, path, kind);
            // What the probe promised is what the read delivers.
            if (image.width != info.width || image.height != info.height ||
                image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
                std::abort();
            }
        } catch (const tqdepth::ImageError&) {
        }
    }
    return 0;
}

}  // namespace tqfuzz
