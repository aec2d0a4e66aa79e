# Raw-frame unpackers, device corrections and the confidence estimator.
set(UNPACK_KERNEL_SOURCES
  ${CMAKE_SOURCE_DIR}/codec/packed_pixels.cpp
  ${CMAKE_SOURCE_DIR}/codec/run_length.cpp
  ${CMAKE_SOURCE_DIR}/codec/depth_words.cpp)

# The unpack kernels are internal to libcodecfilter: built into the test to be checked on their own, and
# again without vector code, the path every target without SSSE3 or NEON runs, held to the same results.
tq_add_test(unpack_kernels_test ${CMAKE_CURRENT_LIST_DIR}/unpack_kernels_test.cpp ${UNPACK_KERNEL_SOURCES}
  ${CMAKE_SOURCE_DIR}/codec/packed_pixels_vector.cpp)
target_link_libraries(unpack_kernels_test PRIVATE hwy::hwy)
tq_add_test(unpack_kernels_portable_test ${CMAKE_CURRENT_LIST_DIR}/unpack_kernels_test.cpp ${UNPACK_KERNEL_SOURCES})
target_compile_definitions(unpack_kernels_portable_test PRIVATE TQ_PORTABLE_KERNELS)
# And once per instruction set compiled and present, each vector path held to the same results.
tq_add_test(unpack_kernels_targets_test ${CMAKE_CURRENT_LIST_DIR}/unpack_kernels_test.cpp ${UNPACK_KERNEL_SOURCES}
  ${CMAKE_SOURCE_DIR}/codec/packed_pixels_vector.cpp ${CMAKE_SOURCE_DIR}/tests/support/vector_targets_main.cpp)
target_link_libraries(unpack_kernels_targets_test PRIVATE hwy::hwy)

tq_add_test(frame_unpackers_test ${CMAKE_CURRENT_LIST_DIR}/frame_unpackers_test.cpp)
add_dependencies(frame_unpackers_test codecfilter)

tq_add_test(device_corrections_test ${CMAKE_CURRENT_LIST_DIR}/device_corrections_test.cpp)
add_dependencies(device_corrections_test codecfilter)

# LarchDepthCorrection is an exported class, not a registered filter: the test links libcodecfilter and
# uses the class as a caller of the library does.
tq_add_test(larch_depth_correction_test ${CMAKE_CURRENT_LIST_DIR}/larch_depth_correction_test.cpp)
target_link_libraries(larch_depth_correction_test PRIVATE codecfilter)
