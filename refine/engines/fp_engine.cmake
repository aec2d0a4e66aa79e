# The false-positive engine: parameter record, handle and per-frame pipeline, and its stages.
set(TQ_FP_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fp_filter_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_thresholds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_segment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_edge_bleed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_rotation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_repeat_domain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fp_ini_loader.cpp)
