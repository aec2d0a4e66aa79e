# The alignment processor of libframepipe beside the bare host DepthResize it wraps, on the same frame
# and target, so the processor's own share of a frame can be read off the two.
target_sources(tqbench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/alignment_bench.cpp)
target_link_libraries(tqbench PRIVATE framepipe)
add_dependencies(tqbench framepipe)
