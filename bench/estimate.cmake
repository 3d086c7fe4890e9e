quorrel_benchmark(quorrel_estimate_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/estimate_bench.cpp
  LINKS quorrel_estimate)
