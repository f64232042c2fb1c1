# korva_test_limit(tests...): what each test program is given in a test run.
# - A time limit: a program that hangs then fails the run instead of blocking it.
#   Measured with two jobs on a busy 8-core machine, the slowest program (the canvas
#   tests under AddressSanitizer) takes about 2.5 minutes and every other one a minute
#   or less; the limit leaves a slow or loaded machine six times that.
# - A settings folder of its own (XDG_CONFIG_HOME), under the build folder: programs run
#   side by side never read each other's recent files, and the user's settings are left
#   alone. scripts/test empties them before each run.
function(korva_test_limit)
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT 900)
  foreach(name ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "XDG_CONFIG_HOME=set:${CMAKE_BINARY_DIR}/test-settings/${name}")
  endforeach()
endfunction()
