# Compile options for Vastor's own code and a helper that makes one object
# library from the sources of a few folders.

# Exact float arithmetic: no contraction into fused multiply-adds, no fast math.
set(VASTOR_COMPILE_OPTIONS -Wall -Wextra -Wshadow -Wno-unused-parameter -ffp-contract=off -fno-fast-math)

# VASTOR_SIMD: the kernels' lanes in SSE registers (and the oscillator's
# four-lane sine where the processor has AVX2 and FMA). Off, the same lanes run
# in plain C++ with the same results, and no intrinsics header is included.
option(VASTOR_SIMD "Vector instructions in the spatial kernels" ON)
if(VASTOR_SIMD)
	set(VASTOR_SIMD_DEFINITION VASTOR_SIMD=1)
else()
	set(VASTOR_SIMD_DEFINITION VASTOR_SIMD=0)
endif()

# VASTOR_SANITIZE: our code (not the SDK's libraries) with AddressSanitizer and
# UndefinedBehaviorSanitizer; every report is fatal. gcc only: its ASan runtime
# is a shared library, so the instrumented bundle also loads into the SDK's
# uninstrumented tools once they are linked with it (below).
# gcc leaves float-to-integer overflow out of "undefined", so it is named too.
# Misalignment alone is recoverable, so that tests/sanitizer/ubsan.supp can name
# the SDK header that has one; UBSAN_OPTIONS=halt_on_error=1 still stops at any
# report not listed there.
set(VASTOR_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
	-fno-sanitize-recover=all -fsanitize-recover=alignment -fno-omit-frame-pointer -g)

# VASTOR_BUILD_FUZZERS: clang; our code is instrumented for libFuzzer's coverage
# and checked by ASan and UBSan, the fuzz targets link libFuzzer (VastorFuzz.cmake).
set(VASTOR_FUZZ_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined
	-fno-sanitize-recover=all -fno-omit-frame-pointer -g)
set(VASTOR_FUZZ_LINK_FLAGS -fsanitize=address,undefined)

if(VASTOR_SANITIZE AND VASTOR_BUILD_FUZZERS)
	message(FATAL_ERROR "VASTOR_SANITIZE (gcc) and VASTOR_BUILD_FUZZERS (clang) need separate build folders")
endif()
if(VASTOR_SANITIZE AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
	message(FATAL_ERROR "VASTOR_SANITIZE needs gcc (configure with CC=gcc CXX=g++)")
endif()
if(VASTOR_BUILD_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
	message(FATAL_ERROR "VASTOR_BUILD_FUZZERS needs clang (configure with CC=clang CXX=clang++)")
endif()

function(vastor_target_options target)
	target_compile_features(${target} PUBLIC cxx_std_17)
	target_compile_options(${target} PRIVATE ${VASTOR_COMPILE_OPTIONS})
	target_compile_definitions(${target} PUBLIC ${VASTOR_SIMD_DEFINITION})
	target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
	# The SDK's headers are not ours to warn about.
	target_include_directories(${target} SYSTEM PRIVATE "${VASTOR_SDK_DIR}" "${VASTOR_SDK_DIR}/vstgui4"
		"${VASTOR_SDK_DIR}/public.sdk/.." "${VASTOR_SDK_DIR}/public.sdk/source/vst/..")
	if(VASTOR_SANITIZE)
		target_compile_options(${target} PUBLIC ${VASTOR_SANITIZER_FLAGS})
		target_link_options(${target} PUBLIC ${VASTOR_SANITIZER_FLAGS})
	endif()
	if(VASTOR_BUILD_FUZZERS)
		target_compile_options(${target} PUBLIC ${VASTOR_FUZZ_COMPILE_FLAGS})
		target_link_options(${target} PUBLIC ${VASTOR_FUZZ_LINK_FLAGS})
	endif()
endfunction()

# vastor_add_area(<target> <folder>...): an object library of every .cpp in the folders.
function(vastor_add_area target)
	set(sources)
	foreach(folder IN LISTS ARGN)
		file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
		list(FILTER found EXCLUDE REGEX "/entry/factory\\.cpp$")
		list(APPEND sources ${found})
	endforeach()
	add_library(${target} OBJECT ${sources})
	set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
	vastor_target_options(${target})
endfunction()

# The SDK's tools that load the bundle: moduleinfotool after every build of it,
# the validator and editorhost in the tests. In the sanitizer build they are
# linked with the sanitizer runtimes (their own code stays uninstrumented), so
# that they can load the instrumented bundle, and so that only they, not every
# program a test script starts, run with the runtimes.
if(VASTOR_SANITIZE)
	foreach(tool moduleinfotool validator editorhost)
		if(TARGET ${tool})
			target_link_options(${tool} PRIVATE -fsanitize=address,undefined)
		endif()
	endforeach()
endif()
