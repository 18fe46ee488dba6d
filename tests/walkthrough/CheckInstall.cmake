# Installs the build tree into a scratch prefix and checks that a musician's desktop finds
# everything: the programs, the menu entry with its icon, and the serial-port rule.
# Run with -DBUILD_DIR=... -DPREFIX=...
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(program keltra-editor keltra-sim)
    if(NOT EXISTS ${PREFIX}/bin/${program})
        message(FATAL_ERROR "bin/${program} not installed")
    endif()
endforeach()

set(desktop ${PREFIX}/share/applications/keltra-editor.desktop)
set(icon ${PREFIX}/share/icons/hicolor/64x64/apps/keltra-editor.png)
set(rules ${PREFIX}/lib/udev/rules.d/70-keltra.rules)
foreach(file ${desktop} ${icon} ${rules})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} not installed")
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
