# Disparity-outlier removal: the engine through librefine's exports on smooth and noisy disparity scenes,
# beside the full-resolution speckle search and OpenCV's filterSpeckles (when found) on the same frame.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/disp_outliers_bench.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/disp_outliers_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS TQ_DATA_DIR="${TQ_DATA_DIR}")
