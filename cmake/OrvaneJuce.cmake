# Helpers for compiling JUCE modules once into a static library and handing
# their headers and definitions to other targets without compiling them again.

set(ORVANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
)

# Make `lib` (which links the given JUCE modules PRIVATE) usable by other
# targets: they get the modules' include paths and definitions, and link
# against the already compiled library.
function(orvane_expose_juce lib)
    foreach(module IN LISTS ARGN)
        target_include_directories(${lib} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${lib} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    # Without the plug-in formats it was compiled for: each format's wrapper
    # says which one it builds.
    target_compile_definitions(${lib} INTERFACE
        $<FILTER:$<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>,EXCLUDE,JucePlugin_Build_>)
endfunction()
