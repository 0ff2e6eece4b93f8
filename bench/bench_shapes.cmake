if(NOT QB_ENGINE_ONLY)
  add_executable(bench_shapes ${CMAKE_CURRENT_SOURCE_DIR}/bench_shapes.cpp)
  target_link_libraries(bench_shapes PRIVATE qbtestgl qbnodes qbcore benchmark::benchmark)
endif()
