# cmake -P: the file-name-to-resource-name rule on the cases that matter.
include("${CMAKE_CURRENT_LIST_DIR}/ResourceNameRule.cmake")

set(_cases
    "icon_start recording.png=icon_start_recording_png"
    "Montserrat-SemiBold.ttf=MontserratSemiBold_ttf"
    "Lato-Bold.ttf=LatoBold_ttf"
    "Vontra_Font_Bold.ttf=Vontra_Font_Bold_ttf"
    "BOOST_PWR.json=BOOST_PWR_json"
    "1024 icon.png=_1024_icon_png"
    "a(b)&c,d'e.f=abcde_f")
set(_failures 0)
foreach(_case IN LISTS _cases)
    string(REPLACE "=" ";" _parts "${_case}")
    list(GET _parts 0 _file)
    list(GET _parts 1 _expected)
    kestrovan_resource_name(_actual "${_file}")
    if(NOT _actual STREQUAL _expected)
        message("\"${_file}\" gives ${_actual}, expected ${_expected}")
        math(EXPR _failures "${_failures} + 1")
    endif()
endforeach()
if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} name rule cases failed")
endif()
message("name rule: all cases pass")
