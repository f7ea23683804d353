# libFuzzer programs (VASTOR_BUILD_FUZZERS, clang). Our object libraries are
# compiled with -fsanitize=fuzzer-no-link,address,undefined (VastorOptions.cmake);
# each fuzz program adds libFuzzer's main at link time. The target
# vastor_fuzzers builds them all and nothing else.

if(NOT TARGET vastor_fuzzers)
	add_custom_target(vastor_fuzzers)
endif()

# vastor_add_fuzzer(<name> <libraries>...): tests/fuzz/<name>.cpp as the program vastor_<name>.
function(vastor_add_fuzzer name)
	set(target vastor_${name})
	add_executable(${target} EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/tests/fuzz/${name}.cpp"
		"${PROJECT_SOURCE_DIR}/tests/fuzz/fuzzmodule.cpp")
	vastor_target_options(${target})
	target_link_libraries(${target} PRIVATE ${ARGN})
	target_link_options(${target} PRIVATE -fsanitize=fuzzer)
	add_dependencies(vastor_fuzzers ${target})
endfunction()
