quorrel_benchmark(quorrel_tracing_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tracing_bench.cpp
  LINKS quorrel_canvas_core)
