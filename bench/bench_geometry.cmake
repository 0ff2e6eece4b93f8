add_executable(bench_geometry ${CMAKE_CURRENT_SOURCE_DIR}/bench_geometry.cpp)
target_link_libraries(bench_geometry PRIVATE qbnodes qbcore benchmark::benchmark)
