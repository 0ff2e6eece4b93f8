if(NOT QB_ENGINE_ONLY)
  add_executable(bench_pick ${CMAKE_CURRENT_SOURCE_DIR}/bench_pick.cpp)
  target_link_libraries(bench_pick PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
