# korva_test_limit(tests...): the time each test program may take in a test run. A
# program that hangs then fails the run instead of blocking it. Measured with two
# jobs on a busy 8-core machine, the slowest program (the canvas tests under
# AddressSanitizer) takes about 2.5 minutes and every other one a minute or less; the
# limit leaves a slow or loaded machine six times that.
function(korva_test_limit)
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT 900)
endfunction()
