# Opening big quotes in the whole window; it drives the window as the
# end-to-end tests do, so it needs the test helpers.
if(QUORREL_BENCH AND QUORREL_TESTS)
  quorrel_benchmark(quorrel_big_quote_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/big_quote_bench.cpp
    LINKS quorrel_road_driver)
  target_compile_definitions(quorrel_big_quote_bench PRIVATE QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
endif()
