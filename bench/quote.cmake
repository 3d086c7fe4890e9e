quorrel_benchmark(quorrel_quote_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_bench.cpp
  LINKS quorrel_quote_pdf)
