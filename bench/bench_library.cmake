add_executable(bench_library ${CMAKE_CURRENT_SOURCE_DIR}/bench_library.cpp)
target_link_libraries(bench_library PRIVATE qblibrary benchmark::benchmark)
