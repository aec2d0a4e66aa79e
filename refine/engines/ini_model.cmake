# The INI model of the engine parameter files, shared by both noise engines' loaders.
set(TQ_INI_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ini_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_checks.cpp)
