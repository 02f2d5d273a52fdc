# Warnings in the project's own sources as errors (CI turns it on: see
# scripts/common.sh). The framework's modules and the VST3 SDK are compiled
# into some of the same targets (the plug-in's shared code, the bundle, the
# host side), so the flag is given file by file, to the sources under
# source/, tools/, tests/ and bench/ only: the framework's warnings stay
# warnings, whichever compiler meets them.

option(ORVANE_WARNINGS_AS_ERRORS
    "Treat compiler warnings in the project's own sources (source/, tools/, tests/, bench/) as errors" OFF)

# The targets defined in `dir` and the project's directories below it.
function(_orvane_targets_below dir out)
    get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${sub}" NORMALIZE ours)
        if(ours)
            _orvane_targets_below("${sub}" below)
            list(APPEND found ${below})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Call once, after every target is defined.
function(orvane_own_warnings_as_errors)
    if(NOT ORVANE_WARNINGS_AS_ERRORS)
        return()
    endif()
    set(own_dirs source tools tests bench)
    _orvane_targets_below("${PROJECT_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(target_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(own)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE path)
            foreach(own_dir IN LISTS own_dirs)
                set(prefix "${PROJECT_SOURCE_DIR}/${own_dir}")
                cmake_path(IS_PREFIX prefix "${path}" NORMALIZE in_own_dir)
                if(in_own_dir)
                    list(APPEND own "${path}")
                endif()
            endforeach()
        endforeach()
        foreach(path IN LISTS own)
            get_property(options SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
            if(NOT "-Werror" IN_LIST options)
                set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
            endif()
        endforeach()
    endforeach()
endfunction()
