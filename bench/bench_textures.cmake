add_executable(bench_textures ${CMAKE_CURRENT_SOURCE_DIR}/bench_textures.cpp)
target_link_libraries(bench_textures PRIVATE qbnodes qbcore benchmark::benchmark)
# The upload benchmark draws through the display tests' off-screen context.
if(TARGET qbtestgl)
  target_compile_definitions(bench_textures PRIVATE QB_BENCH_GL=1)
  target_link_libraries(bench_textures PRIVATE qbtestgl)
endif()
