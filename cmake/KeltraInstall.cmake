# What `cmake --install` and the Debian package (cmake/KeltraPackage.cmake) put in place.
include(GNUInstallDirs)

install(TARGETS keltra-editor keltra-sim keltra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The README and docs/ keep their places relative to each other, so that the README's links
# work in the installed copy too; the about window opens the README from here.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/tools/simulator/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/tools/simulator)

if(NOT UNIX OR APPLE)
    return()
endif()

# The desktop's part: the menu entry, the icon at both sizes drawn, the file types.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/keltra-editor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/ico.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME keltra-editor.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/ico@2x.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME keltra-editor.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mime/keltra-editor.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# Named after their types, as the desktop looks them up (packaging/draw-icons.sh draws them).
foreach(size 64 128)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/${size}/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()

# udev reads /usr/local/lib/udev/rules.d as well as the system's /usr/lib/udev/rules.d (which is
# /lib/udev/rules.d on Debian 12), so the rule works from any prefix of those two.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-keltra.rules DESTINATION lib/udev/rules.d)

# Manual pages, compressed as man and Debian expect them.
find_program(KELTRA_GZIP gzip)
set(KELTRA_MANUAL_PAGES "")
foreach(program keltra-editor keltra-cli keltra-sim)
    set(page ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
    if(KELTRA_GZIP)
        set(copy ${CMAKE_BINARY_DIR}/packaging/man/${program}.1)
        add_custom_command(OUTPUT ${copy}.gz
                           COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
                           COMMAND ${KELTRA_GZIP} -9nf ${copy}
                           DEPENDS ${page}
                           VERBATIM)
        list(APPEND KELTRA_MANUAL_PAGES ${copy}.gz)
    else()
        list(APPEND KELTRA_MANUAL_PAGES ${page})
    endif()
endforeach()
add_custom_target(keltra-manual-pages ALL DEPENDS ${KELTRA_MANUAL_PAGES})
install(FILES ${KELTRA_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
