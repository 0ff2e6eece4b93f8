if(NOT QB_ENGINE_ONLY)
  add_executable(bench_tree ${CMAKE_CURRENT_SOURCE_DIR}/bench_tree.cpp)
  target_link_libraries(bench_tree PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
