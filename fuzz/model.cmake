# quorrel_model_fuzz: libFuzzer over the quote-file and library-file readers.
# CI runs it for 30 seconds through scripts/fuzz. From the top of a work tree,
# one command configures, builds and runs it alone for five minutes (seeds in
# fuzz/model_corpus, findings in build/fuzz/model-findings):
#
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DQUORREL_SANITIZE=ON -DQUORREL_FUZZ=ON -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF && cmake --build build/fuzz --target run_quorrel_model_fuzz
#
# FUZZ_SECONDS=<n> in the environment changes the run time.
add_executable(quorrel_model_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/model_fuzz.cpp)
target_include_directories(quorrel_model_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(quorrel_model_fuzz PRIVATE ${QUORREL_WARNINGS} -fsanitize=fuzzer)
target_link_options(quorrel_model_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(quorrel_model_fuzz PRIVATE quorrel_model)

set(QUORREL_MODEL_FUZZ_FINDINGS ${CMAKE_BINARY_DIR}/model-findings)
add_custom_target(run_quorrel_model_fuzz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_MODEL_FUZZ_FINDINGS}/corpus
  COMMAND sh -c "$<TARGET_FILE:quorrel_model_fuzz> -max_total_time=$\{FUZZ_SECONDS:-300} -max_len=16384 -timeout=10 -dict=${CMAKE_CURRENT_SOURCE_DIR}/model.dict -artifact_prefix=${QUORREL_MODEL_FUZZ_FINDINGS}/ ${QUORREL_MODEL_FUZZ_FINDINGS}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/model_corpus"
  DEPENDS quorrel_model_fuzz
  USES_TERMINAL
  VERBATIM)

list(APPEND QUORREL_FUZZ_TARGETS quorrel_model_fuzz)
list(APPEND QUORREL_FUZZ_RUNS run_quorrel_model_fuzz)
