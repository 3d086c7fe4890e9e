quorrel_benchmark(quorrel_quote_panels_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_panels_bench.cpp
  LINKS quorrel_panels_quote)
