# Hole filling (through librefine's export) and the depth resize's sampling, which is internal to
# librefine and compiled in to be measured on its own.
target_sources(tqbench PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/hole_filling_bench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/depth_resize_bench.cpp
  ${CMAKE_SOURCE_DIR}/refine/kernels/depth_resize.cpp)
