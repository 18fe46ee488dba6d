# The Debian package keltra-editor, made by CPack from what cmake/KeltraInstall.cmake installs:
# `./package` builds it from a tree of its own; `cpack -G DEB` in a tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr does the same from that tree.

# packaging/debian/changelog is the one place of the package's version and maintainer: its
# first line names the version, its first trailer line the maintainer.
set(KELTRA_DEBIAN ${PROJECT_SOURCE_DIR}/packaging/debian)
file(STRINGS ${KELTRA_DEBIAN}/changelog KELTRA_CHANGELOG_TOP LIMIT_COUNT 1)
file(STRINGS ${KELTRA_DEBIAN}/changelog KELTRA_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^keltra-editor \\(([^)]+)\\).*" "\\1" KELTRA_DEBIAN_VERSION
                     "${KELTRA_CHANGELOG_TOP}")
string(REGEX REPLACE "^ -- (.+>)  .*" "\\1" KELTRA_DEBIAN_MAINTAINER "${KELTRA_CHANGELOG_TRAILER}")
if(NOT KELTRA_DEBIAN_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/debian/changelog is at version ${KELTRA_DEBIAN_VERSION}, "
                        "the project at ${PROJECT_VERSION}: add an entry for this version")
endif()

if(UNIX AND NOT APPLE)
    set(KELTRA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
    if(KELTRA_GZIP)
        add_custom_command(OUTPUT ${KELTRA_CHANGELOG_GZ}
                           COMMAND ${CMAKE_COMMAND} -E copy ${KELTRA_DEBIAN}/changelog
                                   ${CMAKE_BINARY_DIR}/packaging/changelog
                           COMMAND ${KELTRA_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
                           DEPENDS ${KELTRA_DEBIAN}/changelog
                           VERBATIM)
        add_custom_target(keltra-changelog ALL DEPENDS ${KELTRA_CHANGELOG_GZ})
        install(FILES ${KELTRA_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    endif()
    install(FILES ${KELTRA_DEBIAN}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keltra-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELTRA_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the KELTRA guitar floor unit")
# Debian wants the lines of the long description under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "The KELTRA is a guitarist's floor unit that switches effect loops and
drives external MIDI devices. The editor finds it on a USB serial port and
edits its 100 banks of ten presets, its MIDI devices and global settings,
backs it up and restores it, edits setup files without the unit and uploads
firmware.

The package also holds keltra-cli, which does the same from a terminal,
keltra-sim, a simulated unit on a pseudo-terminal, and a udev rule giving the
user at the computer the unit's port.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KELTRA_DEBIAN}/postinst ${KELTRA_DEBIAN}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# The compiled-in places (the documentation the about window opens) are the prefix's; a
# package for /usr from a tree built for another prefix would point at nothing.
set(KELTRA_PACKAGE_CHECK ${CMAKE_BINARY_DIR}/KeltraPackageCheck.cmake)
file(WRITE ${KELTRA_PACKAGE_CHECK}
     "if(CPACK_GENERATOR STREQUAL \"DEB\" AND NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")
    message(FATAL_ERROR \"This tree is built for ${CMAKE_INSTALL_PREFIX}; configure it with \"
                        \"-DCMAKE_INSTALL_PREFIX=/usr for the package (./package does).\")
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${KELTRA_PACKAGE_CHECK})

include(CPack)
