quorrel_benchmark(quorrel_canvas_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/canvas_bench.cpp
  LINKS quorrel_canvas)
