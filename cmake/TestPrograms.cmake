# Which targets are test code, and which of them are programs the suite
# runs, said per target; cmake/BuildTime.cmake reads both, and refuses a
# target under tests/ that says neither.
# - sinefold_test_code(TARGET [OPTIMISED]): built as test code (line tables
#   only; -O1, or -O0 under the sanitizers) unless OPTIMISED, which keeps
#   the program's optimisation for a test whose own running time matters.
# - sinefold_test_program(TARGET [OPTIMISED]): test code that the suite runs
#   as a program: in a sanitizer build, `all` is these and what they link or
#   depend on.
function(sinefold_test_code target)
  set_property(TARGET ${target} PROPERTY SINEFOLD_TEST_CODE TRUE)
  if("OPTIMISED" IN_LIST ARGN)
    set_property(TARGET ${target} PROPERTY SINEFOLD_TEST_CODE_OPTIMISED TRUE)
  endif()
endfunction()

function(sinefold_test_program target)
  sinefold_test_code(${target} ${ARGN})
  set_property(TARGET ${target} PROPERTY SINEFOLD_TEST_PROGRAM TRUE)
endfunction()
