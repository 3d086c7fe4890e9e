quorrel_benchmark(quorrel_geometry_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geometry_bench.cpp
  LINKS quorrel_geometry)
