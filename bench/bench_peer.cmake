if(NOT QB_ENGINE_ONLY)
  add_executable(bench_peer ${CMAKE_CURRENT_SOURCE_DIR}/bench_peer.cpp)
  target_link_libraries(bench_peer PRIVATE qbapp qbtestui)
endif()
