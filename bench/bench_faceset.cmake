if(NOT QB_ENGINE_ONLY)
  add_executable(bench_faceset ${CMAKE_CURRENT_SOURCE_DIR}/bench_faceset.cpp)
  target_link_libraries(bench_faceset PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
