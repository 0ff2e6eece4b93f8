add_executable(bench_reader ${CMAKE_CURRENT_SOURCE_DIR}/bench_reader.cpp)
target_link_libraries(bench_reader PRIVATE qbnodes qbcore benchmark::benchmark)
