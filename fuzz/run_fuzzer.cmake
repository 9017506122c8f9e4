# Runs one libFuzzer binary for a short time on a fresh copy of its seed
# corpus: ctest -P script with FUZZER, SEEDS and WORK set.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
file(COPY ${seeds} DESTINATION "${WORK}/corpus")
if(EXTRA_SEEDS)
  file(GLOB extra "${EXTRA_SEEDS}/*")
  if(extra)
    file(COPY ${extra} DESTINATION "${WORK}/corpus")
  endif()
endif()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10
          -artifact_prefix=${WORK}/artifacts/ "${WORK}/corpus"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); crashing inputs are in ${WORK}/artifacts")
endif()
