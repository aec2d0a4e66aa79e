# The RVL codec family and the filters that apply it.
list(APPEND CODEC_SOURCES
  rvl_packet.cpp
  rvl_stream_coder.cpp
  rvl_codec.cpp
  tc_rvl_codec.cpp
  multi_thread_rvl.cpp
  crc8.cpp
  rvl_neon_codec.cpp)
list(APPEND CODEC_SOURCES
  packet_codec.cpp
  codec_filter_steps.cpp
  frame_info_carry.cpp
  larch_decompress.cpp
  compression_filter.cpp
  decompression_filter.cpp)
