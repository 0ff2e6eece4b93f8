if(NOT QB_ENGINE_ONLY)
  find_package(X11 REQUIRED)
  find_package(GTest REQUIRED)
  add_executable(bench_freezes ${CMAKE_CURRENT_SOURCE_DIR}/bench_freezes.cpp)
  target_link_libraries(bench_freezes PRIVATE qbapp qbtestui benchmark::benchmark GTest::gtest X11::X11 X11::Xtst X11::Xfixes)
  # The start-up case starts the real program.
  add_dependencies(bench_freezes qbbuild)
  target_compile_definitions(bench_freezes PRIVATE QBBUILD_PATH="$<TARGET_FILE:qbbuild>")
endif()
