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

# Copies a JUCE module into a folder of the build in which one file is patched.
# The module's other files are copied as they are (an unchanged file is not
# copied again, so configuring again rebuilds nothing), so that the module's own
# includes find the patched file.
#
#   kestrovan_copy_juce_module_with_patched_file(<module> <file within the module> <patch file> <copy folder>)
function(kestrovan_copy_juce_module_with_patched_file module_name file_in_module patch_file copy)
    get_target_property(modules juce::${module_name} INTERFACE_JUCE_MODULE_PATH)
    set(module "${modules}/${module_name}")
    set(staging "${copy}-staging")
    set(patched_file "${module_name}/${file_in_module}")
    get_filename_component(patched_name "${file_in_module}" NAME)

    if(NOT EXISTS "${modules}/${patched_file}")
        message(FATAL_ERROR "JUCE's ${module_name} module has no ${patched_file}: update tools/juce-patches for this JUCE")
    endif()

    file(COPY "${module}" DESTINATION "${copy}" PATTERN "${patched_name}" EXCLUDE)

    # JUCE ships its files with CRLF line ends; the patches are kept with LF.
    file(REMOVE_RECURSE "${staging}")
    file(READ "${modules}/${patched_file}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    file(WRITE "${staging}/${patched_file}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${modules}/${patched_file}")
    kestrovan_apply_juce_patch("${patch_file}" "${staging}")
    file(COPY_FILE "${staging}/${patched_file}" "${copy}/${patched_file}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${staging}")
endfunction()

# Builds a JUCE module from such a copy: the module's sources are pointed at it.
#
#   kestrovan_use_juce_module_with_patched_file(<module> <file within the module> <patch file>)
function(kestrovan_use_juce_module_with_patched_file module_name file_in_module patch_file)
    get_target_property(modules juce::${module_name} INTERFACE_JUCE_MODULE_PATH)
    set(module "${modules}/${module_name}")
    string(REPLACE "_" "-" copy_name "${module_name}")
    set(copy "${CMAKE_BINARY_DIR}/${copy_name}")
    kestrovan_copy_juce_module_with_patched_file(${module_name} "${file_in_module}" "${patch_file}" "${copy}")

    get_target_property(sources ${module_name} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${module}/" "${copy}/${module_name}/")
    set_property(TARGET ${module_name} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
