if(NOT QB_ENGINE_ONLY)
  add_executable(bench_document ${CMAKE_CURRENT_SOURCE_DIR}/bench_document.cpp)
  target_link_libraries(bench_document PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
