# Applies one of the patches in this folder to copies of JUCE files at configure
# time. A patch that does not apply stops the configuration, so that an upgraded
# JUCE shows at once (drop the hunks that the new release no longer needs).
#
#   kestrovan_apply_juce_patch(<patch file> <folder holding the copies>)

find_program(KESTROVAN_PATCH_PROGRAM patch REQUIRED)

function(kestrovan_apply_juce_patch patch_file folder)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    execute_process(
        COMMAND "${KESTROVAN_PATCH_PROGRAM}" --batch --forward --no-backup-if-mismatch -p1 -i "${patch_file}"
        WORKING_DIRECTORY "${folder}"
        RESULT_VARIABLE patch_result
        OUTPUT_VARIABLE patch_output
        ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
        get_filename_component(patch_name "${patch_file}" NAME)
        message(FATAL_ERROR "tools/juce-patches/${patch_name} does not apply to the JUCE files copied to "
                            "${folder} (a JUCE upgrade?):\n${patch_output}")
    endif()
endfunction()
