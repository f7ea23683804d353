# VSTGUI sources that the bundle needs changed: the pristine SDK's file is copied into the
# build folder, patched there with a patch kept in deps/vstgui/, and compiled into the
# vstgui library in place of the original. The SDK folder is never written.

find_program(VASTOR_PATCH_PROGRAM patch)
if(NOT VASTOR_PATCH_PROGRAM)
	message(FATAL_ERROR "patch is missing (scripts/install-deps.sh installs it)")
endif()

# vastor_patch_vstgui_source(<file below vstgui4/vstgui/lib> <patch>)
function(vastor_patch_vstgui_source file patch)
	set(original "${VASTOR_SDK_DIR}/vstgui4/vstgui/lib/${file}")
	set(patched "${PROJECT_BINARY_DIR}/vstgui-patched/${file}")
	get_filename_component(originalDir "${original}" DIRECTORY)
	get_filename_component(patchedDir "${patched}" DIRECTORY)
	file(MAKE_DIRECTORY "${patchedDir}")
	execute_process(
		COMMAND "${VASTOR_PATCH_PROGRAM}" --batch --forward --silent --reject-file=-
			--output=${patched} "${original}" "${patch}"
		RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
	if(failed)
		file(REMOVE "${patched}")
		message(FATAL_ERROR "${patch} does not apply to ${original}:\n${output}")
	endif()
	# A changed patch or SDK file configures again.
	set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
		"${original}" "${patch}")

	get_target_property(sources vstgui SOURCES)
	list(FIND sources "${file}" index)
	if(index EQUAL -1)
		message(FATAL_ERROR "the vstgui library has no source ${file}")
	endif()
	list(REMOVE_AT sources ${index})
	list(INSERT sources ${index} "${patched}")
	set_property(TARGET vstgui PROPERTY SOURCES ${sources})
	# The copy's quoted includes name files beside the original and relative to it.
	set_source_files_properties("${patched}" TARGET_DIRECTORY vstgui
		PROPERTIES INCLUDE_DIRECTORIES "${originalDir}")
endfunction()

# The X11 run loop follows the keyboard layout in force.
vastor_patch_vstgui_source(platform/linux/x11platform.cpp
	"${PROJECT_SOURCE_DIR}/deps/vstgui/x11platform-keyboard-layout.patch")
