if(NOT QB_ENGINE_ONLY)
  add_executable(bench_peer ${CMAKE_CURRENT_SOURCE_DIR}/bench_peer.cpp)
  target_link_libraries(bench_peer PRIVATE qbapp qbtestui)
endif()
if(TARGET bench_peer)
  # The reader programs it runs for the whole-process figures.
  add_dependencies(bench_peer bench_read_ours bench_read_peer)
endif()
