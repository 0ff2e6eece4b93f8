if(NOT QB_ENGINE_ONLY)
  add_executable(bench_keyframe_idle ${CMAKE_CURRENT_SOURCE_DIR}/bench_keyframe_idle.cpp)
  target_link_libraries(bench_keyframe_idle PRIVATE qbapp qbtestui benchmark::benchmark)
endif()
