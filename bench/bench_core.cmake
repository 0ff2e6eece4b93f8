add_executable(bench_core ${CMAKE_CURRENT_SOURCE_DIR}/bench_core.cpp)
target_link_libraries(bench_core PRIVATE qbnodes qbcore benchmark::benchmark)
