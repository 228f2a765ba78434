cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks that the menu entry, its icon, the
# metainfo, the man pages and both programs arrive, and that the installed entry names the
# installed icon and program.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(id org.hxms.Scope)
set(expected
    bin/hx-ms-scope
    bin/hxms-sim
    share/applications/${id}.desktop
    share/metainfo/${id}.metainfo.xml
    share/icons/hicolor/scalable/apps/${id}.svg
    share/man/man1/hx-ms-scope.1.gz
    share/man/man1/hxms-sim.1.gz)
foreach(size 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(f ${expected})
    if(NOT EXISTS ${PREFIX}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

file(STRINGS ${PREFIX}/share/applications/${id}.desktop entry)
foreach(line "Exec=hx-ms-scope" "Icon=${id}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the menu entry lacks '${line}'")
    endif()
endforeach()
file(READ ${PREFIX}/share/metainfo/${id}.metainfo.xml meta)
if(NOT meta MATCHES "<launchable type=\"desktop-id\">${id}.desktop</launchable>")
    message(FATAL_ERROR "the metainfo does not launch ${id}.desktop")
endif()
