# Raw-frame unpack kernels (internal to libcodecfilter, compiled in), the unpack and correction filters
# through the host, and LarchDepthCorrection through libcodecfilter's exports.
target_sources(tqbench PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/unpack_bench.cpp
  ${CMAKE_SOURCE_DIR}/codec/packed_pixels.cpp
  ${CMAKE_SOURCE_DIR}/codec/packed_pixels_vector.cpp
  ${CMAKE_SOURCE_DIR}/codec/run_length.cpp
  ${CMAKE_SOURCE_DIR}/codec/depth_words.cpp)
add_dependencies(tqbench codecfilter)
# LarchDepthCorrection is reached through dlopen, so its typeinfo is not linked into tqbench; the
# sanitizers' dynamic type checks, which would refer to it, stay off in this one file.
if(TQ_SANITIZE)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/unpack_bench.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
