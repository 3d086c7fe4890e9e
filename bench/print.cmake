quorrel_benchmark(quorrel_print_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print_bench.cpp
  LINKS quorrel_print_pdf)
if(TARGET quorrel_print_bench)
  target_compile_definitions(quorrel_print_bench PRIVATE
    QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
  # MuPDF's own renderer on the same pages at the same resolution (216 dpi is
  # scale 3, the scale of an A4 or Letter print), to set beside
  # quorrel_print_bench: cmake --build <dir> --target print_bench_mutool
  find_program(MUTOOL_PROGRAM mutool)
  if(MUTOOL_PROGRAM)
    set(_prints Aufspannung.PDF Gripper.PDF Halter.PDF)
    set(_commands)
    foreach(_p IN LISTS _prints)
      list(APPEND _commands COMMAND ${MUTOOL_PROGRAM} draw -q -s t -r 216 -F pnm -o /dev/null
           ${PROJECT_SOURCE_DIR}/testdata/prints/${_p} 1)
    endforeach()
    add_custom_target(print_bench_mutool ${_commands} VERBATIM)
  endif()
endif()
