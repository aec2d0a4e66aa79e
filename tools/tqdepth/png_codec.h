// PNG through libpng: 16-bit greyscale depth images in and out, 8-bit RGB previews out.
#pragma once

#include "image_io.h"

#include <cstdio>
#include <string>

namespace tqdepth {

// file is open at its start; path is for messages.
ImageInfo probePng(FILE* file, const std::string& path, SampleKind kind);
DepthImage readPng(FILE* file, const std::string& path, SampleKind kind);
void writeDepthPng(const std::string& path, const DepthImage& image);
void writeRgbPngFile(const std::string& path, const RgbImage& image);

}  // namespace tqdepth
