# Both deliverables and the tests are built with a patched copy of JUCE's graphics
# module. JUCE 7.0.5's Linux font list reads every font file in the system's font
# folders when it is made, and it is made by the first typeface a process makes,
# even one made from memory: the editor's embedded fonts paid for a scan they never
# use (100-200 ms at the first opening of a window). font-list.patch has the list
# read the folders when a face is first looked up or listed instead, and changes
# nothing else. The copy is made and patched at configure time (ApplyJucePatch.cmake).
#
#   kestrovan_use_patched_font_list()

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_font_list)
    kestrovan_use_juce_module_with_patched_file(juce_graphics native/juce_freetype_Fonts.cpp
                                                "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/font-list.patch")
endfunction()
