# Media benchmarks: one streaming refill and one movie frame copy.
add_executable(bench_media ${CMAKE_CURRENT_SOURCE_DIR}/bench_media.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QB_BENCH_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(bench_media PRIVATE qbmedia PkgConfig::QB_BENCH_FFMPEG benchmark::benchmark)
