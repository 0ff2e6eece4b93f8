# A world read in a process of its own, by our reader or by the library's
# (bench_peer runs both for the whole-process figures).
add_executable(bench_read_ours ${CMAKE_CURRENT_SOURCE_DIR}/bench_read_process.cpp)
target_compile_definitions(bench_read_ours PRIVATE QB_READ_OURS)
target_link_libraries(bench_read_ours PRIVATE qbnodes qbcore)
add_executable(bench_read_peer ${CMAKE_CURRENT_SOURCE_DIR}/bench_read_process.cpp)
target_link_libraries(bench_read_peer PRIVATE Coin::Coin)
