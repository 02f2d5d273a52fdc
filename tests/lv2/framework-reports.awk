# Reads the LV2 realtime check's RealtimeSanitizer log (run with
# halt_on_error=0) and passes only reports that the framework's LV2 client
# is known to make inside run(), each recognised by the framework line its
# stack reaches before any of our code does. Any other report, and any
# report whose stack reaches our code (source/, tests/lv2/) first, fails.
#
# The known ones, in the pinned framework tree (juce-8.0.6 with the
# project's patches):
#   juce_audio_plugin_client_LV2.cpp:600, :628  the processor's callback
#       lock, taken and released around every block (as the VST3 client's)
#   juce_AudioProcessor.cpp:1599  a parameter's listener lock, taken for
#       every patch:Set the host sends (its release shows as the client's
#       juce_audio_plugin_client_LV2.cpp:199, where the call is inlined)
#   juce_AudioProcessorValueTreeState.cpp:185, :187  the parameter
#       adapter's listener lock, likewise
#   ListenerList<...AudioProcessorValueTreeState::Listener...>  the
#       adapter's list of running iterations, allocated the first time a
#       parameter is set
# Usage: awk -f framework-reports.awk LOG
function known(line) {
    return line ~ /juce_audio_plugin_client_LV2\.cpp:(199|600|628):/ \
        || line ~ /juce_AudioProcessor\.cpp:1599:/ \
        || line ~ /juce_AudioProcessorValueTreeState\.cpp:(185|187):/ \
        || line ~ /_M_realloc_insert<juce::ListenerList<juce::AudioProcessorValueTreeState::Listener/
}
function ours(line) {
    return line ~ /\/(source\/(processor|engine|lv2|heads|editor|zwui|host)|tests\/lv2)\/[^ ]*\.(cpp|h):[0-9]/
}
function close_report() {
    if (!open) return
    if (verdict == "known") knownCount++
    else { unknownCount++; print report > "/dev/stderr" }
    open = 0
}
/ERROR: RealtimeSanitizer/ { close_report(); open = 1; verdict = ""; report = $0; next }
open && /^SUMMARY: RealtimeSanitizer/ { report = report "\n" $0; close_report(); next }
open {
    report = report "\n" $0
    if (verdict == "" && $0 ~ /^ *#[0-9]+ /) {
        if (known($0)) verdict = "known"
        else if (ours($0)) verdict = "ours"
    }
}
END {
    close_report()
    printf "RealtimeSanitizer in LV2 run(): %d report(s) at the framework's known places, %d other(s)\n", knownCount, unknownCount > "/dev/stderr"
    exit (unknownCount > 0)
}
