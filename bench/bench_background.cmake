add_executable(bench_background ${CMAKE_CURRENT_SOURCE_DIR}/bench_background.cpp)
target_link_libraries(bench_background PRIVATE qbnodes qbcore benchmark::benchmark)
# Drawing frames needs the display tests' off-screen context.
if(TARGET qbtestgl)
  target_compile_definitions(bench_background PRIVATE QB_BENCH_GL=1)
  target_link_libraries(bench_background PRIVATE qbtestgl)
endif()
