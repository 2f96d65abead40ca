# cmake -DBUILD_DIR=... -DCONFIG=... -DCOMPONENT=... -DSTAGE=... -DPREFIX=...
#       -DDATADIR=... -DAPP_IDS=a,b [-DAPPSTREAMCLI=...] -P check_install.cmake
#
# Installs COMPONENT of BUILD_DIR under STAGE (as DESTDIR) and checks that the
# desktop entries point at what was installed.
foreach(var BUILD_DIR COMPONENT STAGE PREFIX DATADIR APP_IDS)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "check_install.cmake: ${var} is not set")
    endif()
endforeach()

string(REPLACE "," ";" APP_IDS "${APP_IDS}")
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
set(config_args "")
if(CONFIG)
    set(config_args --config ${CONFIG})
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${COMPONENT} ${config_args}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
if(output MATCHES "CMake Warning")
    message(FATAL_ERROR "cmake --install warned:\n${output}")
endif()

set(root ${STAGE}${PREFIX})
set(data ${STAGE}${DATADIR})
set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

# The value of `key` in the [Desktop Entry] group of `file`, or "" if absent.
function(desktop_value file key out)
    file(STRINGS ${file} lines)
    set(value "")
    set(in_group FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\[(.*)\\]$")
            if(CMAKE_MATCH_1 STREQUAL "Desktop Entry")
                set(in_group TRUE)
            else()
                set(in_group FALSE)
            endif()
        elseif(in_group AND line MATCHES "^${key}[ ]*=[ ]*(.*)$")
            set(value "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(id IN LISTS APP_IDS)
    set(desktop ${data}/applications/${id}.desktop)
    set(metainfo ${data}/metainfo/${id}.metainfo.xml)
    if(NOT EXISTS ${desktop})
        fail("missing ${desktop}")
        continue()
    endif()
    if(NOT EXISTS ${metainfo})
        fail("missing ${metainfo}")
    endif()

    foreach(key Exec TryExec)
        desktop_value(${desktop} ${key} value)
        # The program is the first word; field codes may follow it.
        string(REGEX REPLACE " .*" "" program "${value}")
        if(NOT program MATCHES "^/")
            fail("${id}: ${key}=${value} is not an absolute path")
        elseif(NOT EXISTS ${STAGE}${program} OR IS_DIRECTORY ${STAGE}${program})
            fail("${id}: ${key}=${value} is not an installed program")
        endif()
    endforeach()

    desktop_value(${desktop} Path path)
    foreach(sound WAV/Sound.mp3 WAV/Ding.wav)
        if(path STREQUAL "" OR NOT EXISTS ${STAGE}${path}/${sound})
            fail("${id}: Path=${path} does not hold ${sound}")
        endif()
    endforeach()

    desktop_value(${desktop} Icon icon)
    foreach(size 32 48 64 96 128)
        set(png ${data}/icons/hicolor/${size}x${size}/apps/${icon}.png)
        if(icon STREQUAL "" OR NOT EXISTS ${png})
            fail("${id}: Icon=${icon} has no ${size}x${size} image")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "The installed files do not fit together:\n${failures}")
endif()

# appstreamcli checks the installed metainfo against the desktop entries and
# icons beside it (launchable, names, icon).
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --strict ${root}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("${output}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate-tree failed (${result})")
    endif()
endif()
message(STATUS "Installed layout under ${root} is consistent")
