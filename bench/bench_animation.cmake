add_executable(bench_animation ${CMAKE_CURRENT_SOURCE_DIR}/bench_animation.cpp)
target_link_libraries(bench_animation PRIVATE qbnodes qbcore benchmark::benchmark)
