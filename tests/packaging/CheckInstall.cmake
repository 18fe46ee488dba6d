# Installs the build tree into a scratch prefix and checks that a musician's desktop finds
# everything: the programs with their manual pages, the menu entry with its icon, the file
# types, the serial-port rule and the documentation.
# Run with -DBUILD_DIR=... -DPREFIX=...
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(doc ${PREFIX}/share/doc/keltra-editor)
set(desktop ${PREFIX}/share/applications/keltra-editor.desktop)
set(rules ${PREFIX}/lib/udev/rules.d/70-keltra.rules)
set(expected
    bin/keltra-editor bin/keltra-cli bin/keltra-sim
    share/man/man1/keltra-editor.1.gz share/man/man1/keltra-cli.1.gz
    share/man/man1/keltra-sim.1.gz
    share/applications/keltra-editor.desktop
    share/icons/hicolor/64x64/apps/keltra-editor.png
    share/icons/hicolor/128x128/apps/keltra-editor.png
    share/mime/packages/keltra-editor.xml
    share/icons/hicolor/64x64/mimetypes/application-x-keltra-setup.png
    share/icons/hicolor/128x128/mimetypes/application-x-keltra-device.png
    lib/udev/rules.d/70-keltra.rules
    share/doc/keltra-editor/README.md share/doc/keltra-editor/copyright
    share/doc/keltra-editor/changelog.gz)
foreach(file ${expected})
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "${file} not installed")
    endif()
endforeach()

# Every page the README links to is beside it, where the link points.
file(READ ${doc}/README.md readme)
# A bracket in a list element would hide the list's separators from CMake.
string(REPLACE "](" " link:" readme "${readme}")
string(REGEX MATCHALL " link:[^)#:]+\\.md\\)" links "${readme}")
foreach(link ${links})
    string(REGEX REPLACE "^ link:(.*)\\)$" "\\1" target "${link}")
    if(NOT EXISTS ${doc}/${target})
        message(FATAL_ERROR "README.md links to ${target}, which is not installed beside it")
    endif()
endforeach()

# The entry starts the installed program with the file it is handed and names the installed
# icon.
file(STRINGS ${desktop} entry)
foreach(line "Exec=keltra-editor %f" "Icon=keltra-editor" "Type=Application")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "${desktop} lacks ${line}")
    endif()
endforeach()

# The rule gives the seat's user the port and keeps ModemManager away, for a port that names the
# unit only. "uaccess" only works from a rules file sorted before 73-seat-late.rules.
file(STRINGS ${rules} rule REGEX "^[^#]")
string(JOIN "\n" rule ${rule})
foreach(part "TAG+=\"uaccess\"" "ENV{ID_MM_DEVICE_IGNORE}=\"1\"" "SUBSYSTEM!=\"tty\""
             "ATTRS{product}==\"*[Kk][Ee][Ll][Tt][Rr][Aa]*\"")
    string(FIND "${rule}" "${part}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${rules} lacks ${part}")
    endif()
endforeach()
# The placeholder IDs would match no unit, or the wrong device: they stay a comment.
if(rule MATCHES "idVendor")
    message(FATAL_ERROR "${rules} matches a vendor ID, which is not known")
endif()
