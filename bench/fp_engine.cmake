# The false-positive engine beside the speckle searches and OpenCV's filterSpeckles on the same frames
# (the recorded frame and OpenCV come from speckle.cmake). The default record is compiled in.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fp_engine_bench.cpp
  ${CMAKE_SOURCE_DIR}/refine/engines/fp_filter_params.cpp)
