// The RVL codec family as libcodecfilter exports it: link the library and include this header to code
// and decode depth buffers without frames. RvlCompression and TCRvlCompression code one headerless
// stream; MTRvlCompression and MTTCRvlCompression code four bands behind a 256-byte packet header;
// RvlNeonCompression reads and writes the device's RVL NEON packets.
#pragma once

#include "codec/compression.h"
#include "codec/multi_thread_rvl.h"
#include "codec/rvl_codec.h"
#include "codec/rvl_neon_codec.h"
#include "codec/tc_rvl_codec.h"
