# quorrel_library(<name> [PURE] SOURCES ... [LINKS ...])
#   One library per folder. PURE libraries may not link Qt.
# quorrel_tests(<name> SOURCES ... [LINKS ...] [QT])
#   One GoogleTest executable per library, registered with CTest. QT tests use
#   the shared main that creates a QApplication (offscreen in CI).

set(QUORREL_WARNINGS -Wall -Wextra -Wpedantic)
# GCC 12 at -O2 and above reports overlapping copies inside std::string's
# own operator+ and insert that cannot happen (a known false positive).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QUORREL_WARNINGS -Wno-restrict)
endif()
if(QUORREL_WERROR)
  list(APPEND QUORREL_WARNINGS -Werror)
endif()

function(quorrel_library name)
  cmake_parse_arguments(ARG "PURE" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORREL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(ARG_PURE)
    foreach(lib IN LISTS ARG_LINKS)
      if(lib MATCHES "^Qt6::")
        message(FATAL_ERROR "${name} is a pure library and may not link ${lib}")
      endif()
    endforeach()
    set_target_properties(${name} PROPERTIES QUORREL_PURE ON)
  endif()
endfunction()

function(quorrel_tests name)
  if(NOT QUORREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORREL_WARNINGS})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} quorrel_qt_test_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUORREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    QUORREL_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# quorrel_benchmark(<name> SOURCES ... LINKS ...)
function(quorrel_benchmark name)
  if(NOT QUORREL_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark_main)
endfunction()
