/*
 * Holds the help text, turns the argument list into Options and resolves the output names into
 * files. Arguments are read in one pass from left to right, and a numeric value is parsed and
 * range-checked as it is met. Rules that span several options wait until the loop is done, so the
 * order on the command line does not affect them. Errors found here go through fail, which throws,
 * so a caller gets a complete result or none.
 */
#include "Options.h"

#include "Failure.h"

#include <cmath>
#include <cstdlib>

namespace orvane::render
{

// Ranges and defaults are written out by hand here: 8000..384000 and 1..16384 are repeated as
// limits in parseArguments, and 440 Hz and 512 as initial values in Options. A change in one place
// needs the same change in the other.
const char* const usageText = R"(usage: orvane-render [options] -o OUT.wav

Renders audio through the Zellwin Orvane Tavrine VST3 bundle and writes a WAV
with the layout's channels in WAV order and the standard WAV channel mask; an
Ambisonics field (ambix1 .. ambix7) is written in ACN order (AmbiX, SN3D) as
WAVE_FORMAT_EXTENSIBLE with channel mask 0 (no speaker positions).

Input (a file, or a generated signal; default: an impulse)
  -i, --input FILE        WAV or AIFF file
  --signal NAME           impulse | clicks | noise | sine
  --length SEC            length of a generated signal (default 2; an impulse is one sample)
  --freq HZ               frequency of the sine (default 440)
  --signal-channel CH     feed a generated signal to one channel only: its name in
                          the layout (L, Lrs, Ltf, "ACN 3", ...; a name it lacks
                          lists them) or its WAV channel number
  Upmix: a mono source goes to L and R at -3 dB each (to M in the mono layout);
  a stereo source goes to L and R (averaged in mono); a source with the layout's
  channel count is read in WAV order (a field's: ACN order, SN3D); any other
  channel count is refused. Into a field, a mono source is encoded straight
  ahead and a stereo source as its two speakers at -30 (L) and +30 (R)
  degrees, at the field's order with SN3D gains: W holds the mono source, or
  L + R.

Plug-in
  --plugin PATH           the .vst3 bundle (default: the one built with this tool)
  --layout NAME           mono | stereo | 5.1 | 7.1 | 7.1.2 | 7.1.4, or an Ambisonics
                          field ambix1 .. ambix7 (order 1 to 7: 4, 9, 16, 25, 36, 49,
                          64 channels) (default: from the input's channel count;
                          stereo for a generated signal)
  --rate HZ               sample rate, 8000..384000 (default: the input's, else 48000)
  --block N               block size, 1..16384 (default 512)
  --state-in FILE         load a state saved with --state-out (its settings only:
                          a state carries no layout, so give --layout as it was)
  --preset NAME           a factory preset, e.g. "Rotating Cathedral"
  --set PARAM=VALUE       a parameter by id or by name, in any case ("Dry / Wet"),
                          set to a number in its unit, or in a unit of the same
                          kind (450ms, 2 s, -6dB, 30%, 1.5kHz), or to a choice by
                          name (repeatable): --set ch1Time=450 --set mode=TAPS
  --list-parameters       print every parameter's id, name, default and range or
                          choices, and exit (takes only --plugin)
  --hrtf FILE.sofa|built-in
                          the head Headphones renders through: a SOFA file (read
                          and designed here, kept in the state as a project keeps
                          it), or the built-in one (MIT KEMAR); a file that cannot
                          be a head fails the render with the reason
  --state-out FILE        save the plug-in's state after the settings above
  Applied in this order: --state-in, --preset, each --set as given, --hrtf.

Output
  -o, --output FILE.wav   the result
  --bits 32|24            32-bit float (default) or 24-bit integer samples
  --tail SEC|auto         time rendered after the input ends. auto (default): until
                          the output has stayed below -90 dBFS for 5.2 s, at most the
                          plug-in's tail (15 s); the file ends after the last sample
                          above -90 dBFS
  --echogram FILE.png     the impulse response of every output channel
  --topview FILE.png      where the taps or the particle cloud sit
  -h, --help              this text

Every output is written under a temporary name beside its own
(NAME.PID.partial) and all are renamed into place once all are complete: a
render that fails or is interrupted leaves the files already there as they
were and nothing of its own.

A progress bar is shown on a terminal for renders longer than a second. The
last line on standard output is a summary: layout, rate, mode, preset, and
peak and RMS per channel. A setting that does nothing on the layout (Output
"Headphones" off a stereo track) is warned about on standard error.
Exit codes: 0 done (warnings included); 2 bad arguments, values or input,
an output folder that does not exist included; 1 the plug-in could not be
loaded, or an output could not be written; interrupted by SIGINT, SIGTERM or
SIGHUP, the files begun are removed and the program ends by that signal
(a shell shows 130, 143 or 129).
)";

namespace
{
// Both bounds are allowed values. The comparisons can rely on a finite number, since parseNumber
// refuses NaN, which would pass both of them.
double numberArgument(const juce::String& option, const juce::String& text, double low, double high)
{
    double v = 0.0;
    if (! parseNumber(text, v))
        fail(option + ": '" + text + "' is not a number");
    if (v < low || v > high)
        fail(option + ": " + text + " is out of range (" + juce::String(low) + " to " + juce::String(high) + ")");
    return v;
}

// Judges the value and not its spelling: "512.0" and "5.12e2" are both 512, while 2.5 is refused
// because its floor, 2, is smaller. The range is checked first, so the cast to int cannot
// overflow.
int integerArgument(const juce::String& option, const juce::String& text, int low, int high)
{
    const double v = numberArgument(option, text, low, high);
    if (std::floor(v) < v)
        fail(option + ": '" + text + "' is not a whole number");
    return (int) v;
}

// An output's folder must exist and the name must end as expected, so that
// nothing is rendered for a file that cannot be written.
juce::File outputFile(const juce::String& path, const juce::String& extension, const juce::String& what)
{
    const auto file = fileArgument(path);
    // Case does not matter: OUT.WAV passes for ".wav".
    if (! file.getFileExtension().equalsIgnoreCase(extension))
        fail(what + " '" + path + "' must end in " + extension);
    if (! file.getParentDirectory().isDirectory())
        fail(what + " '" + path + "': folder " + file.getParentDirectory().getFullPathName() + " does not exist");
    // A folder can itself be called "takes.wav" and pass the two tests above.
    if (file.isDirectory())
        fail(what + " '" + path + "' is a folder");
    return file;
}
} // namespace

// A false result does not mean `value` is unchanged: once the text is more than blanks, it is
// overwritten before the verdict.
bool parseNumber(const juce::String& text, double& value)
{
    const auto s = text.trim();
    // Needed because strtod converts nothing in an empty text and leaves `end` at its terminator,
    // which the test below would take for a valid 0.
    if (s.isEmpty())
        return false;
    char* end = nullptr;
    const auto utf8 = s.toStdString();
    value = std::strtod(utf8.c_str(), &end);
    // Reaching the terminator means that the whole text was used: "450ms" stops at the "m" and is
    // refused. "inf", "nan" and an overflow such as "1e999" fail the finite test.
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

// A repeated option overwrites its earlier value, except --set, which collects. An option given an
// empty text counts as not given in the checks after the loop, since they look at isEmpty only.
Options parseArguments(const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        // Moves `i` on to the value, so the loop's own step then passes over it; each call uses up
        // one argument, so a branch may call it only once. The next argument is taken whatever it
        // looks like: "--tail -6" fails as out of range, not as an unknown option.
        auto value = [&]() -> juce::String {
            if (i + 1 >= args.size())
                fail(arg + " needs a value");
            return args[++i];
        };
        if (arg == "-h" || arg == "--help")
        {
            // Returns at once, so help needs no output file and whatever follows is not read; a
            // bad argument before it still fails.
            o.help = true;
            return o;
        }
        else if (arg == "--list-parameters") o.listParameters = true;
        else if (arg == "-i" || arg == "--input") o.input = value();
        else if (arg == "-o" || arg == "--output") o.output = value();
        else if (arg == "--signal") o.signal = value();
        else if (arg == "--length") o.length = numberArgument(arg, value(), 0.0, 3600.0);
        else if (arg == "--freq") o.freq = numberArgument(arg, value(), 1.0, 100000.0);
        else if (arg == "--signal-channel") o.signalChannel = value();
        else if (arg == "--plugin") o.plugin = value();
        else if (arg == "--layout") o.layout = value();
        else if (arg == "--rate") o.rate = numberArgument(arg, value(), 8000.0, 384000.0);
        else if (arg == "--block") o.block = integerArgument(arg, value(), 1, 16384);
        else if (arg == "--state-in") o.stateIn = value();
        else if (arg == "--state-out") o.stateOut = value();
        else if (arg == "--hrtf") o.hrtf = value();
        else if (arg == "--preset") o.preset = value();
        else if (arg == "--set")
        {
            const auto pair = value();
            if (! pair.containsChar('=') || pair.upToFirstOccurrenceOf("=", false, false).trim().isEmpty())
                fail("--set: '" + pair + "' is not ID=VALUE");
            // Split at the first "=", so "a=b=c" gives "a" and "b=c". An empty value passes here;
            // only the name must have text. The list keeps the order given, as the settings are
            // applied in that order.
            o.sets.emplace_back(pair.upToFirstOccurrenceOf("=", false, false).trim(),
                                pair.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else if (arg == "--bits")
        {
            // The range is wider than the two valid sizes so that a plausible 16 gets the message
            // that names them.
            o.bits = integerArgument(arg, value(), 0, 64);
            if (o.bits != 32 && o.bits != 24)
                fail("--bits: " + juce::String(o.bits) + " is not 32 or 24");
        }
        else if (arg == "--tail")
        {
            // Read once into `t`, as a second value() would swallow the next argument. -1 stands
            // for auto and cannot clash with a given time, which starts at 0.
            const auto t = value();
            o.tail = t.equalsIgnoreCase("auto") ? -1.0 : numberArgument(arg, t, 0.0, 600.0);
        }
        else if (arg == "--echogram") o.echogram = value();
        else if (arg == "--topview") o.topview = value();
        else
            fail("unknown option '" + arg + "' (see --help)");
    }
    // Returns before the checks below, since a listing needs no output file. The count is 1 for
    // the option alone and 3 with --plugin and its path.
    if (o.listParameters)
    {
        // The defaults are listed: anything beyond the bundle would be ignored.
        if (args.size() != (o.plugin.isEmpty() ? 1 : 3))
            fail("--list-parameters takes no other option than --plugin");
        return o;
    }
    if (o.output.isEmpty())
        fail("no output file: give -o OUT.wav (see --help)");
    if (o.input.isNotEmpty() && o.signal.isNotEmpty())
        fail("give either --input or --signal, not both");
    // From here on exactly one of input and signal is set, the case of both having been refused
    // above.
    if (o.input.isEmpty() && o.signal.isEmpty())
        o.signal = "impulse";
    // Compared with case, unlike "auto" for --tail: "Noise" is refused.
    if (o.signal.isNotEmpty() && ! juce::StringArray { "impulse", "clicks", "noise", "sine" }.contains(o.signal))
        fail("unknown signal '" + o.signal + "' (impulse, clicks, noise, sine)");
    // Without --input there is a signal by now, if only the default impulse, so --signal-channel
    // may stand alone.
    if (o.input.isNotEmpty() && o.signalChannel.isNotEmpty())
        fail("--signal-channel applies to generated signals only");
    return o;
}

// getChildFile returns an absolute path as it is and appends only a relative one to the current
// folder.
juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Expects Options that passed the whole of parseArguments: after --help or --list-parameters the
// output name may be empty, and this would fail on it.
OutputFiles checkOutputFiles(const Options& options)
{
    OutputFiles files;
    files.wav = outputFile(options.output, ".wav", "output");
    if (options.echogram.isNotEmpty())
        files.echogram = outputFile(options.echogram, ".png", "echogram");
    if (options.topview.isNotEmpty())
        files.topview = outputFile(options.topview, ".png", "top view");
    if (options.stateOut.isNotEmpty())
    {
        // A state may have any extension, so it does not go through outputFile; only its folder is
        // checked.
        files.stateOut = fileArgument(options.stateOut);
        if (! files.stateOut.getParentDirectory().isDirectory())
            fail("state file '" + options.stateOut + "': folder does not exist");
    }
    return files;
}

} // namespace orvane::render
