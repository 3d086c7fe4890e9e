# Not a Google Benchmark: bench/startup runs this probe as whole processes.
if(QUORREL_BENCH)
  add_executable(quorrel_startup_probe ${CMAKE_CURRENT_SOURCE_DIR}/startup_probe.cpp)
  target_include_directories(quorrel_startup_probe PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(quorrel_startup_probe PRIVATE ${QUORREL_WARNINGS})
  target_link_libraries(quorrel_startup_probe PRIVATE quorrel_host)
endif()
