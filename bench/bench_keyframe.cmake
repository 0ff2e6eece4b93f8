add_executable(bench_keyframe ${CMAKE_CURRENT_SOURCE_DIR}/bench_keyframe.cpp)
target_link_libraries(bench_keyframe PRIVATE qbnodes qbcore benchmark::benchmark)
