# The RVL codec family: the codecs are measured as a caller of libcodecfilter runs them, through the
# library's exported classes; the recorded depth frame is read with the tool's PNG reader.
find_package(PNG REQUIRED)
target_sources(tqbench PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/rvl_bench.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/image_io.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/image_file.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/png_codec.cpp
  ${CMAKE_SOURCE_DIR}/tools/tqdepth/pgm_codec.cpp)
tq_link_plugin(tqbench codecfilter)
target_link_libraries(tqbench PRIVATE PNG::PNG Threads::Threads)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/rvl_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS TQ_DATA_DIR="${TQ_DATA_DIR}")
