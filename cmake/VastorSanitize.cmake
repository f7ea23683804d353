# Test environment of the sanitizer build (VASTOR_SANITIZE).
#
# vastor_sanitize_tests(): gives every test of the calling folder the
# sanitizers' options: every report fatal, the suppressions of third-party
# code in tests/sanitizer/, and VASTOR_SANITIZE=1 for scripts that need to know.
# The SDK's tools that load the bundle carry the runtimes themselves
# (VastorOptions.cmake), so no test needs LD_PRELOAD.

set(VASTOR_SANITIZER_DIR "${PROJECT_SOURCE_DIR}/tests/sanitizer")

function(vastor_sanitize_tests)
	set(env
		"ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1:halt_on_error=1:print_suppressions=0"
		"UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1:suppressions=${VASTOR_SANITIZER_DIR}/ubsan.supp"
		"LSAN_OPTIONS=suppressions=${VASTOR_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
		"VASTOR_SANITIZE=1")
	get_property(tests DIRECTORY PROPERTY TESTS)
	foreach(test IN LISTS tests)
		set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${env})
	endforeach()
endfunction()
