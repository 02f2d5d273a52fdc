# The LV2 plug-ins: one per track layout, since an LV2 plug-in's ports are
# fixed when a host reads its description. Each is the framework's LV2 client
# around the same shared code (the plug-in target), with a URI, a name and a
# layout of its own, in a bundle of its own under lv2/ in the build.
#
# A URI never changes once shipped: projects refer to it.
set(ORVANE_LV2_URI_BASE "urn:zellwin:orvane-tavrine")

# The framework's tool that writes a plug-in's Turtle description from its
# built binary, as the framework's own LV2 target runs it.
function(orvane_lv2_manifest_helper)
    if(TARGET juce_lv2_helper)
        return()
    endif()
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    add_executable(juce_lv2_helper "${module_path}/juce_audio_plugin_client/LV2/juce_LV2ManifestHelper.cpp")
    target_compile_features(juce_lv2_helper PRIVATE cxx_std_17)
    set(THREADS_PREFER_PTHREAD_FLAG ON)
    find_package(Threads REQUIRED)
    target_link_libraries(juce_lv2_helper PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# orvane_add_lv2_plugin(LAYOUT_KIND SUFFIX NAME): the plug-in for one layout
# kind, its URI ending in SUFFIX, listed as "Zellwin Orvane Tavrine NAME".
function(orvane_add_lv2_plugin kind suffix name)
    set(target ZellwinOrvaneTavrine_LV2_${suffix})
    set(bundle "${CMAKE_BINARY_DIR}/lv2/Zellwin Orvane Tavrine ${name}.lv2")
    add_library(${target} MODULE "${PROJECT_SOURCE_DIR}/source/lv2/Lv2Plugin.cpp")
    # As the VST3 bundle: every symbol resolved at link time, but in a
    # sanitized build, whose runtime the sanitized host brings.
    if(ORVANE_SANITIZE STREQUAL "")
        target_link_options(${target} PRIVATE "-Wl,--no-undefined")
    else()
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
    target_include_directories(${target} PRIVATE
        "${ORVANE_LV2_DEFINES_DIR}"
        $<TARGET_PROPERTY:ZellwinOrvaneTavrine,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE ZellwinOrvaneTavrine juce::juce_audio_plugin_client_LV2)
    target_compile_definitions(${target} PRIVATE
        JucePlugin_LV2URI="${ORVANE_LV2_URI_BASE}:${suffix}"
        JucePlugin_LV2Name="Zellwin Orvane Tavrine ${name}"
        JucePlugin_LV2PortName=orvaneLv2PortName
        ORVANE_LV2_LAYOUT=${kind})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "ZellwinOrvaneTavrine"
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${bundle}"
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    orvane_lv2_manifest_helper()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND juce_lv2_helper "$<TARGET_FILE:${target}>"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ORVANE_LV2_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY ORVANE_LV2_BUNDLES "${bundle}")
endfunction()

# The client reads its URI from a generated header; here the build gives
# each plug-in its own, so the header has nothing to add.
set(ORVANE_LV2_DEFINES_DIR "${CMAKE_BINARY_DIR}/lv2-defines")
file(WRITE "${ORVANE_LV2_DEFINES_DIR}/JuceLV2Defines.h"
    "#pragma once\n// Each LV2 plug-in's URI is a definition of its own target (cmake/OrvaneLv2.cmake).\n")

# Every layout the plug-in takes, in the engine's layout order.
function(orvane_add_lv2_plugins)
    orvane_add_lv2_plugin(0 mono "Mono")
    orvane_add_lv2_plugin(1 stereo "Stereo")
    orvane_add_lv2_plugin(2 5.1 "5.1")
    orvane_add_lv2_plugin(3 7.1 "7.1")
    orvane_add_lv2_plugin(4 7.1.2 "7.1.2")
    orvane_add_lv2_plugin(5 7.1.4 "7.1.4")
    set(ordinals 1st 2nd 3rd 4th 5th 6th 7th)
    foreach(order RANGE 1 7)
        math(EXPR kind "5 + ${order}")
        math(EXPR index "${order} - 1")
        list(GET ordinals ${index} ordinal)
        orvane_add_lv2_plugin(${kind} ambix${order} "AmbiX ${ordinal} order")
    endforeach()
    get_property(targets GLOBAL PROPERTY ORVANE_LV2_TARGETS)
    add_custom_target(ZellwinOrvaneTavrine_LV2 DEPENDS ${targets})
endfunction()
