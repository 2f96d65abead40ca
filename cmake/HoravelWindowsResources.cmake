# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# horavel_windows_resources(<target> <version> <product name> <version strings>)
# Included from the top CMakeLists.txt, so every folder can call it whatever
# the order of add_subdirectory; the script's template and the icon are
# found from here, not from assets/'s own variables.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH HORAVEL_WINDOWS_RC_ROOT)
set(HORAVEL_WINDOWS_RC_TEMPLATE ${HORAVEL_WINDOWS_RC_ROOT}/assets/horavel.rc.in)
set(HORAVEL_WINDOWS_RC_ICON ${HORAVEL_WINDOWS_RC_ROOT}/assets/horavel.ico)
set(HORAVEL_WINDOWS_RC_MANIFEST ${HORAVEL_WINDOWS_RC_ROOT}/assets/horavel.manifest)

# Writes the Windows resource script of one program into the build folder
# and, on Windows, compiles it into the program.
function(horavel_windows_resources target version product_name version_strings)
    set(HORAVEL_RC_PROGRAM ${target})
    set(HORAVEL_RC_ICON ${HORAVEL_WINDOWS_RC_ICON})
    set(HORAVEL_RC_MANIFEST ${HORAVEL_WINDOWS_RC_MANIFEST})
    string(REPLACE "." "," HORAVEL_RC_VERSION_COMMAS ${version})
    set(HORAVEL_RC_PRODUCT_NAME "${product_name}")
    if(version_strings)
        set(HORAVEL_RC_FILE_VERSION ${version})
        set(HORAVEL_RC_PRODUCT_VERSION ${version})
    else()
        set(HORAVEL_RC_FILE_VERSION "")
        set(HORAVEL_RC_PRODUCT_VERSION "")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${HORAVEL_WINDOWS_RC_TEMPLATE} ${rc} @ONLY)
    if(WIN32)
        target_sources(${target} PRIVATE ${rc})
        # The resource compiler reads the manifest, which CMake does not see.
        set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${HORAVEL_WINDOWS_RC_MANIFEST})
    endif()
    # Off Windows, the cross resource compiler keeps the script honest.
    if(BUILD_TESTING AND NOT WIN32)
        find_program(HORAVEL_WINDRES x86_64-w64-mingw32-windres)
        if(HORAVEL_WINDRES)
            add_test(NAME ${target}_windows_resources
                     COMMAND ${HORAVEL_WINDRES} --preprocessor=cpp ${rc} -O coff
                             -o ${CMAKE_CURRENT_BINARY_DIR}/${target}_rc.o)
        endif()
    endif()
endfunction()
