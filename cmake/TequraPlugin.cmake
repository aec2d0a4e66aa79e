# Builds one filter plug-in: the shared plug-in frame of common/ plus the plug-in's own sources.
# The frame's classes go into an inline namespace named after the plug-in, so two plug-ins loaded into
# one process never share a symbol, and the version script exports exactly the plug-in's interface.
#
#   tq_add_plugin(<target> NAMESPACE <ns> COMMIT <hash> EXPORTS <version-script> SOURCES <files>...)
set(TQ_COMMON_SOURCES
  ${CMAKE_SOURCE_DIR}/common/errors.cpp
  ${CMAKE_SOURCE_DIR}/common/exports.cpp
  ${CMAKE_SOURCE_DIR}/common/filter_factory.cpp
  ${CMAKE_SOURCE_DIR}/common/frame.cpp
  ${CMAKE_SOURCE_DIR}/common/depth_flow.cpp
  ${CMAKE_SOURCE_DIR}/common/config_args.cpp
)

function(tq_add_plugin target)
  cmake_parse_arguments(P "" "NAMESPACE;COMMIT;EXPORTS" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${TQ_COMMON_SOURCES} ${P_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    TQ_PLUGIN_NAMESPACE=${P_NAMESPACE}
    TQ_PLUGIN_COMMIT_HASH="${P_COMMIT}")
  target_link_libraries(${target} PRIVATE TequraSDK Threads::Threads)
  # -Bsymbolic: the plug-in's own calls stay inside it even when a caller loads it with global symbols
  # next to the other plug-in, which exports the same names.
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${P_EXPORTS} -Wl,-Bsymbolic ${TQ_NO_UNDEFINED})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${TQ_PLUGIN_OUTPUT_DIR}
    LINK_DEPENDS ${P_EXPORTS}
    BUILD_RPATH "$ORIGIN/.."
    PREFIX "lib")
endfunction()

# Links a program against the classes a plug-in exports. A plug-in exports tq_create_filter(index) and
# the host tq_create_filter(name, error): the host has to come first among the libraries the program
# needs, or the program's calls by name would reach the plug-in's function of the same name.
#
#   tq_link_plugin(<target> <plugin-target>)
function(tq_link_plugin target plugin)
  target_link_options(${target} PRIVATE
    "LINKER:--push-state,--no-as-needed" "$<TARGET_FILE:TequraSDK>" "LINKER:--pop-state")
  target_link_libraries(${target} PRIVATE TequraSDK ${plugin})
endfunction()
