# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# horavel_configure_linked(<input> <output>): configure_file(@ONLY) for the
# packaging files that may name the maker's homepage, HORAVEL_HOMEPAGE.
# Without a homepage, the lines that name it and the metainfo's screenshots,
# which would be fetched from it, are left out: the package names no site
# that does not exist. HORAVEL_SITE is the homepage without its final "/".
function(horavel_configure_linked input output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
    file(READ ${input} text)
    if(HORAVEL_HOMEPAGE STREQUAL "")
        string(REGEX REPLACE "[^\n]*@HORAVEL_HOMEPAGE@[^\n]*\n" "" text "${text}")
        string(REGEX REPLACE "\n[ ]*<screenshots>.*</screenshots>\n" "" text "${text}")
    endif()
    string(REGEX REPLACE "/+$" "" HORAVEL_SITE "${HORAVEL_HOMEPAGE}")
    string(CONFIGURE "${text}" text @ONLY)
    # Written only when it changes, as configure_file does.
    set(old "")
    if(EXISTS ${output})
        file(READ ${output} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${output} "${text}")
    endif()
endfunction()
