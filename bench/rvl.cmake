# The RVL codec family: the codecs are internal to libcodecfilter and are compiled in to be measured on
# their own; the recorded depth frame is read with the tool's PNG reader.
find_package(PNG REQUIRED)
target_sources(tqbench PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/rvl_bench.cpp
  ${CMAKE_SOURCE_DIR}/codec/rvl_codec.cpp
  ${CMAKE_SOURCE_DIR}/codec/tc_rvl_codec.cpp
  ${CMAKE_SOURCE_DIR}/codec/multi_thread_rvl.cpp
  ${CMAKE_SOURCE_DIR}/codec/rvl_packet.cpp
  ${CMAKE_SOURCE_DIR}/codec/rvl_neon_codec.cpp
  ${CMAKE_SOURCE_DIR}/codec/crc8.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/image_io.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/image_file.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/png_codec.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/pgm_codec.cpp)
target_link_libraries(tqbench PRIVATE PNG::PNG Threads::Threads)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/rvl_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS TQ_DATA_DIR="${TQ_DATA_DIR}")
