# Raw-frame unpackers, device corrections and the confidence estimator.
list(APPEND CODEC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/packed_pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packed_pixels_vector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_length.cpp
  ${CMAKE_CURRENT_LIST_DIR}/depth_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_frame_unpacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_unpacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alder_frame_unpacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_pixel_offset_fix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/confidence_estimator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/larch_depth_correction.cpp)
