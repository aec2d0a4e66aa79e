// What the host knows about each pixel format: how many bytes a row of it takes and how many bits of
// each value are meaningful by default.
#ifndef TEQURA_HOST_PIXEL_FORMATS_H
#define TEQURA_HOST_PIXEL_FORMATS_H

#include <cstdint>
#include <optional>

#include "tequra/types.h"

namespace tequra_host {

// Bytes of one row of width pixels without padding; none for formats the host cannot size (planar
// chroma formats, motion and point formats, unknown codes).
std::optional<uint64_t> packed_row_bytes(TQFormat format, uint32_t width);

// Meaningful bits per value of a fresh frame of the format.
uint8_t default_bit_size(TQFormat format);

}  // namespace tequra_host

#endif
