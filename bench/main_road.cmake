# The figures of the whole window; they drive it as the end-to-end tests do,
# so they need the test helpers.
if(QUORREL_BENCH AND QUORREL_TESTS)
  quorrel_benchmark(quorrel_main_road_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_road_bench.cpp
    LINKS quorrel_road_driver)
  target_compile_definitions(quorrel_main_road_bench PRIVATE QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
  # Not a Google Benchmark: bench/road_figures runs it as whole processes.
  add_executable(quorrel_road_probe ${CMAKE_CURRENT_SOURCE_DIR}/road_probe.cpp)
  target_include_directories(quorrel_road_probe PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(quorrel_road_probe PRIVATE ${QUORREL_WARNINGS})
  target_compile_definitions(quorrel_road_probe PRIVATE QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
  target_link_libraries(quorrel_road_probe PRIVATE quorrel_road_driver)
endif()
