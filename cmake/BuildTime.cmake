# What keeps the build short, applied to every target of the build once all
# of them exist (sinefold_speed_up_build at the end of the top-level
# CMakeLists.txt), so no folder's CMakeLists.txt has to remember it:
# - every target compiles as one unit (a unity build): its files share most
#   of their headers and template instances, which took most of each file's
#   compile time, and each process costs the machine half a second of its
#   own. A file with options of its own is compiled apart by CMake. So the
#   files of one target keep distinct names in their anonymous namespaces.
#   (Precompiled headers, which this replaced, no longer paid for
#   themselves once each target was one unit.)
# - line tables only (-g1) for test code (cmake/TestPrograms.cmake), and in
#   a sanitizer build for all code: backtraces and sanitizer reports still name the
#   function, file and line, and the program's own code keeps its full debug
#   information where the program is built to be run. (Under the undefined
#   behaviour sanitizer full debug information made the vectorised tone
#   kernels take six times as long to compile, 51 s instead of 9.)
# - mold, else lld, where installed, in place of the default linker;
# - in a sanitizer build, only the test programs (and what they link) are
#   part of `all`: nothing else runs there; and the test code itself is not
#   optimised (-O0), since the sanitizers are there for the program's code,
#   which keeps -O1: a quarter less compile time for a Qt widget test; nor,
#   under the address build, checked for null and misaligned accesses.
include_guard(GLOBAL)
include(CheckLinkerFlag)

# Every target defined in `dir` and the folders below it.
function(sinefold_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    sinefold_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# mold, else lld, else nothing (the compiler's default linker).
function(sinefold_fast_linker_option out)
  set(option "")
  foreach(linker IN ITEMS mold lld)
    check_linker_flag(CXX "-fuse-ld=${linker}" SINEFOLD_LINKER_${linker}_WORKS)
    if(SINEFOLD_LINKER_${linker}_WORKS)
      set(option "-fuse-ld=${linker}")
      break()
    endif()
  endforeach()
  set(${out} "${option}" PARENT_SCOPE)
endfunction()

# Whether `target` is test code (cmake/TestPrograms.cmake) and whether it
# keeps the program's optimisation. Every target under tests/ must say what
# it is: one that did not would silently build as program code.
function(sinefold_test_code_of target out_test_code out_optimised)
  get_target_property(test_code ${target} SINEFOLD_TEST_CODE)
  get_target_property(optimised ${target} SINEFOLD_TEST_CODE_OPTIMISED)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  cmake_path(IS_PREFIX tests_dir ${source_dir} NORMALIZE under_tests)
  if(under_tests AND NOT test_code)
    message(FATAL_ERROR "${target} (under tests/) does not say it is test code: sinefold_test_code(${target})")
  endif()
  set(${out_test_code} ${test_code} PARENT_SCOPE)
  set(${out_optimised} ${optimised} PARENT_SCOPE)
endfunction()

function(sinefold_speed_up_build)
  sinefold_fast_linker_option(linker_option)
  sinefold_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    # In a sanitizer build only the test programs (sinefold_test_program)
    # and what they need are built.
    get_target_property(test_program ${target} SINEFOLD_TEST_PROGRAM)
    if(NOT SINEFOLD_SANITIZER STREQUAL "" AND NOT test_program)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    if(linker_option)
      target_link_options(${target} PRIVATE ${linker_option})
    endif()
    sinefold_test_code_of(${target} is_test_code optimised)
    if(is_test_code OR NOT SINEFOLD_SANITIZER STREQUAL "")
      target_compile_options(${target} PRIVATE -g1)
    endif()
    # The test code compiles fastest at -O0 under the sanitizers (a third
    # of the time -O1 takes there) and at -O1 otherwise (a quarter below
    # -O2, and below -O0 too).
    if(is_test_code AND NOT optimised AND NOT SINEFOLD_SANITIZER STREQUAL "")
      target_compile_options(${target} PRIVATE -O0)
      # The undefined behaviour sanitizer's null and alignment checks, on
      # every member access and reference of GoogleTest's and Qt's inline
      # code, were most of what it added to a test file's compile time. A
      # null dereference in test code still stops the run (the address
      # sanitizer reports it), and the program's code keeps both checks.
      if(SINEFOLD_SANITIZER STREQUAL "address")
        target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
      endif()
    elseif(is_test_code AND NOT optimised)
      target_compile_options(${target} PRIVATE -O1)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endforeach()
endfunction()
