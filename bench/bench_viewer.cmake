if(NOT QB_ENGINE_ONLY)
  add_executable(bench_viewer ${CMAKE_CURRENT_SOURCE_DIR}/bench_viewer.cpp)
  target_link_libraries(bench_viewer PRIVATE qbapp qbtestgl benchmark::benchmark)
endif()
