quorrel_benchmark(quorrel_setup_panels_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/setup_panels_bench.cpp
  LINKS quorrel_panels_setup)
