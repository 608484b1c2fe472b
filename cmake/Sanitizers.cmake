# Applies the sanitizer chosen with SINEFOLD_SANITIZER to everything built.
if(SINEFOLD_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
elseif(SINEFOLD_SANITIZER STREQUAL "address")
  # float-cast-overflow is not part of `undefined`: a float converted to an
  # integer type that cannot hold it (a coverage below 0 made an 8-bit
  # alpha) is undefined all the same, and the wrapping that x86 gives it can
  # hide the fault from a test.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(NOT SINEFOLD_SANITIZER STREQUAL "")
  message(FATAL_ERROR "SINEFOLD_SANITIZER must be thread, address or empty")
endif()
