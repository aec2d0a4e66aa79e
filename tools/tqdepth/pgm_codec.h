// Binary PGM ("P5") depth images: read with any 16-bit maxval (256..65535), written with maxval 65535;
// samples are big-endian, as the format defines for maxval above 255.
#pragma once

#include "image_io.h"

#include <cstdio>
#include <string>

namespace tqdepth {

// file is open at its start; path is for messages.
ImageInfo probePgm(FILE* file, const std::string& path);
DepthImage readPgm(FILE* file, const std::string& path);
void writeDepthPgm(const std::string& path, const DepthImage& image);

}  // namespace tqdepth
