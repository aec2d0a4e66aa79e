# OpenCV's domain-transform filter in its recursive mode (ximgproc, from Debian's libopencv-contrib-dev),
# beside which the recursive spatial passes are read, when it is installed.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/recursive_bench.cpp)
find_package(OpenCV QUIET COMPONENTS core ximgproc)
if(OpenCV_FOUND)
  target_compile_definitions(tqbench PRIVATE TQ_BENCH_OPENCV_XIMGPROC)
  target_include_directories(tqbench SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(tqbench PRIVATE ${OpenCV_LIBS})
else()
  message(STATUS "OpenCV ximgproc not found: tqbench runs without the domain-transform comparison")
endif()
