# Margin kernels on the recorded 848x480 stereo depth frame (when the shared recordings are in
# TQ_DATA_DIR), stretched to 1280x800; synthetic depth with a drawn border otherwise.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/margin_bench.cpp)
set(margin_frame ${TQ_DATA_DIR}/depth/realsense_d4xx/realsense_848x480_z16le_mm.raw)
if(TQ_DATA_DIR AND EXISTS ${margin_frame})
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/margin_bench.cpp PROPERTIES
    COMPILE_DEFINITIONS TQ_BENCH_MARGIN_FRAME="${margin_frame}")
else()
  message(STATUS "No recorded 848x480 depth frame: the margin benchmarks run on synthetic depth")
endif()
