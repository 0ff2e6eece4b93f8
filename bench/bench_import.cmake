if(NOT QB_ENGINE_ONLY)
  add_executable(bench_import ${CMAKE_CURRENT_SOURCE_DIR}/bench_import.cpp)
  target_link_libraries(bench_import PRIVATE qbtestgl qbnodes qbcore benchmark::benchmark)
endif()
