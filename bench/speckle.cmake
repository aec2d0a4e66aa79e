# Speckle removal: the full and anchor searches of librefine on a recorded depth frame (when the shared
# recordings are in TQ_DATA_DIR; libpng reads them), beside OpenCV's filterSpeckles when OpenCV's
# calib3d is installed.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/speckle_bench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/recorded_frame.cpp)

find_package(PNG QUIET)
set(TQ_BENCH_DEPTH_FRAME "")
set(frame ${TQ_DATA_DIR}/depth/kinect1_7scenes_redkitchen_seq/frame-000150.depth.png)
if(TQ_DATA_DIR AND EXISTS ${frame})
  set(TQ_BENCH_DEPTH_FRAME ${frame})
endif()
if(PNG_FOUND AND TQ_BENCH_DEPTH_FRAME)
  target_compile_definitions(tqbench PRIVATE TQ_BENCH_DEPTH_FRAME="${TQ_BENCH_DEPTH_FRAME}")
  target_link_libraries(tqbench PRIVATE PNG::PNG)
else()
  message(STATUS "No recorded 640x480 depth frame or libpng: the speckle benchmarks run on synthetic depth")
endif()

find_package(OpenCV QUIET COMPONENTS core calib3d)
if(OpenCV_FOUND)
  target_compile_definitions(tqbench PRIVATE TQ_BENCH_OPENCV_SPECKLES)
  target_include_directories(tqbench SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(tqbench PRIVATE ${OpenCV_LIBS})
else()
  message(STATUS "OpenCV calib3d not found: tqbench runs without the filterSpeckles comparison")
endif()
