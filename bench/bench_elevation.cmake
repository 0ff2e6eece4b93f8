if(NOT QB_ENGINE_ONLY)
  add_executable(bench_elevation ${CMAKE_CURRENT_SOURCE_DIR}/bench_elevation.cpp)
  target_link_libraries(bench_elevation PRIVATE qbeditors qbnodes qbcore benchmark::benchmark)
endif()
