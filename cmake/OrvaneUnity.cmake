# The test and tool programs compiled as unity builds: their sources a few at
# a time in one translation unit each. Nearly every one of these files
# includes the framework's headers, whose parsing costs most of a file's
# compile (about 4 s of a test file's 5 to 11 s at -O3), so each combined file
# parses them once for up to eight. The plug-in's own sources (source/) stay
# file by file: the bundle is built as it ships.
#
# Only under GCC, which reports an unused name at file level in a file that
# another includes as it does in the one it compiles. Clang leaves those
# unreported anywhere but in the file it was asked to compile, so a unity
# build of its own would hide them; the clang builds (scripts/sanitize.sh)
# compile these files one at a time and keep catching them.
#
# A unity target's sources must all be the project's own: its warnings are
# made errors for the whole target (cmake/OrvaneWarnings.cmake), since CMake
# leaves out of the combined files any source with options of its own. A
# source that clashes with another when combined (the same file-level name,
# or a name of one shadowed in another), or that GCC warns of only when
# combined (a fixture whose base or field is a type in an anonymous
# namespace, which GCC takes for a header's mistake), is compiled alone with
# SKIP_UNITY_BUILD_INCLUSION, saying why.

option(ORVANE_UNITY_BUILD
    "Compile the test and tool programs' sources a few at a time under GCC (off: one file at a time)" ON)
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "The most sources compiled together in a unity build")

# orvane_unity_build(TARGET...)
function(orvane_unity_build)
    if(NOT ORVANE_UNITY_BUILD OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
    endforeach()
endfunction()
