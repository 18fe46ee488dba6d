# Build settings shared by every target of the project.

if(KELTRA_SANITIZE)
    add_compile_options(-fsanitize=${KELTRA_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${KELTRA_SANITIZE})
endif()

# Warnings apply to our own targets only, never to generated moc/uic code of Qt.
function(keltra_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=return-type)
endfunction()

set(KELTRA_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
set(KELTRA_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/tsan.supp)

# keltra_add_test(name SOURCES a.cpp ... LIBS lib ... [TIMEOUT seconds] [ALSO_AT_SCALE_2])
# One Qt Test executable registered with CTest, run headless; with ALSO_AT_SCALE_2 it is
# registered a second time as name_at_scale_2, on a screen of twice the ordinary density.
# Every test runs in every build, ThreadSanitizer's included: the program gets the hooks of
# tests/support/ThreadSanitizerHandOvers.cpp and the suppressions of tests/tsan.supp without
# naming them, whatever main it has (QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN).
function(keltra_add_test name)
    cmake_parse_arguments(ARG "ALSO_AT_SCALE_2" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "keltra_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt::Test keltra_tsan_handovers
                                          keltra_test_home)
    keltra_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # The time-out only guards against a hung program; a sanitizer build runs the same steps
    # several times slower (ThreadSanitizer about six times on the window's walk-throughs).
    if(KELTRA_SANITIZE MATCHES "thread")
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    elseif(KELTRA_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${KELTRA_LSAN_SUPPRESSIONS}:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${KELTRA_TSAN_SUPPRESSIONS}")
    if(KELTRA_SANITIZE MATCHES "thread")
        # glib's slice allocator passes freed chunks from one thread to another under its own
        # lock, which ThreadSanitizer cannot see; plain malloc, which glib uses from 2.76 on.
        list(APPEND environment "G_SLICE=always-malloc")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
    if(ARG_ALSO_AT_SCALE_2)
        add_test(NAME ${name}_at_scale_2 COMMAND ${name})
        set_tests_properties(${name}_at_scale_2 PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                             ENVIRONMENT "${environment};QT_SCALE_FACTOR=2")
    endif()
endfunction()
