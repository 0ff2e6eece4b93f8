if(NOT QB_ENGINE_ONLY)
  add_executable(bench_clipboard ${CMAKE_CURRENT_SOURCE_DIR}/bench_clipboard.cpp)
  target_link_libraries(bench_clipboard PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
