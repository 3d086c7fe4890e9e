# Hostile files through the whole window; they drive it as the end-to-end
# tests do, so they need the test helpers.
if(QUORREL_BENCH AND QUORREL_TESTS)
  quorrel_benchmark(quorrel_hostile_files_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hostile_files_bench.cpp
    LINKS quorrel_road_driver)
  target_compile_definitions(quorrel_hostile_files_bench PRIVATE
    QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
endif()
