if(NOT QB_ENGINE_ONLY)
  add_executable(bench_routes_edit ${CMAKE_CURRENT_SOURCE_DIR}/bench_routes_edit.cpp)
  target_link_libraries(bench_routes_edit PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
