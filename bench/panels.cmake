quorrel_benchmark(quorrel_panels_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/panels_bench.cpp
  LINKS quorrel_panels_operation Qt6::Test)
