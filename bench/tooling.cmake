quorrel_benchmark(quorrel_tooling_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tooling_bench.cpp
  LINKS quorrel_tooling)
