# Which targets are test programs, said per target: in a sanitizer build,
# `all` is these and what they link or depend on (cmake/BuildTime.cmake).
function(sinefold_test_program target)
  set_property(TARGET ${target} PROPERTY SINEFOLD_TEST_PROGRAM TRUE)
endfunction()
