quorrel_benchmark(quorrel_store_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store_bench.cpp
  LINKS quorrel_store)
