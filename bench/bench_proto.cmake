# PROTO instances: building many instances of a large PROTO and rebuilding
# them after one edit of the definition.
add_executable(bench_proto ${CMAKE_CURRENT_SOURCE_DIR}/bench_proto.cpp)
target_link_libraries(bench_proto PRIVATE qbnodes qbcore benchmark::benchmark)
