# The RVL codec family: the coders are internal to libcodecfilter and are built into their tests; the
# filters are reached through the host by name, or through the plug-in's exported classes.
set(RVL_CODEC_DIR ${CMAKE_SOURCE_DIR}/codec)

tq_add_test(rvl_codec_test rvl_codec_test.cpp ${RVL_CODEC_DIR}/rvl_codec.cpp ${RVL_CODEC_DIR}/tc_rvl_codec.cpp)

tq_add_test(multi_thread_rvl_test multi_thread_rvl_test.cpp ${RVL_CODEC_DIR}/multi_thread_rvl.cpp
  ${RVL_CODEC_DIR}/rvl_codec.cpp ${RVL_CODEC_DIR}/tc_rvl_codec.cpp ${RVL_CODEC_DIR}/rvl_packet.cpp)

tq_add_test(rvl_neon_test rvl_neon_test.cpp ${RVL_CODEC_DIR}/rvl_neon_codec.cpp ${RVL_CODEC_DIR}/crc8.cpp
  ${RVL_CODEC_DIR}/rvl_packet.cpp)

# Packets are made with the device codec built into the test; the filter runs in the plug-in.
tq_add_test(larch_decompress_test larch_decompress_test.cpp ${RVL_CODEC_DIR}/rvl_neon_codec.cpp
  ${RVL_CODEC_DIR}/crc8.cpp ${RVL_CODEC_DIR}/rvl_packet.cpp)
add_dependencies(larch_decompress_test codecfilter)

# The exported filter classes come from the plug-in itself; the TC-RVL packet codec is built in to make
# packets the compression filter does not.
tq_add_test(codec_filters_test codec_filters_test.cpp ${RVL_CODEC_DIR}/multi_thread_rvl.cpp
  ${RVL_CODEC_DIR}/rvl_codec.cpp ${RVL_CODEC_DIR}/tc_rvl_codec.cpp ${RVL_CODEC_DIR}/rvl_packet.cpp)
target_link_libraries(codec_filters_test PRIVATE codecfilter)
