if(NOT QB_ENGINE_ONLY)
  add_executable(bench_freezes ${CMAKE_CURRENT_SOURCE_DIR}/bench_freezes.cpp)
  target_link_libraries(bench_freezes PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
