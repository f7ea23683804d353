# Compile options for Vastor's own code and a helper that makes one object
# library from the sources of a few folders.

# Exact float arithmetic: no contraction into fused multiply-adds, no fast math.
set(VASTOR_COMPILE_OPTIONS -Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
set(VASTOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(vastor_target_options target)
	target_compile_features(${target} PUBLIC cxx_std_17)
	target_compile_options(${target} PRIVATE ${VASTOR_COMPILE_OPTIONS})
	target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
	if(VASTOR_SANITIZE)
		target_compile_options(${target} PUBLIC ${VASTOR_SANITIZER_FLAGS})
		target_link_options(${target} PUBLIC ${VASTOR_SANITIZER_FLAGS})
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
