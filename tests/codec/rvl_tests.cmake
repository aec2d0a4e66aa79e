# The RVL codec family: the codec classes are exported from libcodecfilter, so their tests link the
# library and use them as a caller does; the filters are reached through the host by name, or through
# the plug-in's exported classes.
set(RVL_CODEC_DIR ${CMAKE_SOURCE_DIR}/codec)

tq_add_test(rvl_codec_test rvl_codec_test.cpp)
tq_link_plugin(rvl_codec_test codecfilter)

tq_add_test(multi_thread_rvl_test multi_thread_rvl_test.cpp)
tq_link_plugin(multi_thread_rvl_test codecfilter)

# The CRC-8 helper is internal to the library and built in, to seal packets the tests make by hand.
tq_add_test(rvl_neon_test rvl_neon_test.cpp ${RVL_CODEC_DIR}/crc8.cpp)
tq_link_plugin(rvl_neon_test codecfilter)

# Packets are made with the exported device codec; the filter runs in the plug-in.
tq_add_test(larch_decompress_test larch_decompress_test.cpp ${RVL_CODEC_DIR}/crc8.cpp)
tq_link_plugin(larch_decompress_test codecfilter)

# The exported filter classes and the TC-RVL packet codec, which makes packets the compression filter
# does not, come from the plug-in itself.
tq_add_test(codec_filters_test codec_filters_test.cpp)
tq_link_plugin(codec_filters_test codecfilter)
