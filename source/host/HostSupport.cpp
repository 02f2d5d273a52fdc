/*
 * Describes a plug-in bundle, creates an instance from it and sets its buses from a layout name.
 * Loading picks a hosting format by the bundle's extension, scans the bundle with it and creates
 * the instance through the same format object. Layout names are trimmed and lower-cased before
 * they are matched, and the LV2 plug-in and bundle names are derived from them too.
 */
#include "HostSupport.h"

namespace orvane::host
{

namespace
{
// A bundle's format is its folder's: Name.vst3 or Name.lv2.
std::unique_ptr<juce::AudioPluginFormat> formatOf(const juce::File& bundle)
{
    if (bundle.hasFileExtension(".lv2"))
        return std::make_unique<juce::LV2PluginFormat>();
    // Any other extension lands here as well, so a wrong file is reported by the scan as holding
    // no VST3 plug-in.
    return std::make_unique<juce::VST3PluginFormat>();
}
} // namespace

namespace
{
bool describeWith(juce::AudioPluginFormat& format, const juce::File& bundle, juce::PluginDescription& description,
                  juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no " + format.getName() + " plug-in found in " + bundle.getFullPathName();
        return false;
    }
    // Copied out, because `found` deletes its descriptions on return; of several plug-ins in a
    // bundle only the first is used.
    description = *found.getFirst();
    return true;
}
} // namespace

bool describeBundle(const juce::File& bundle, juce::PluginDescription& description, juce::String& error)
{
    return describeWith(*formatOf(bundle), bundle, description, error);
}

// An LV2 plug-in is found by its URI among the bundles its format has read,
// so the format that read the bundle creates the instance.
std::unique_ptr<juce::AudioPluginInstance> loadBundle(const juce::File& bundle,
                                                      double sampleRate,
                                                      int blockSize,
                                                      juce::String& error)
{
    const auto format = formatOf(bundle);
    juce::PluginDescription description;
    if (! describeWith(*format, bundle, description, error))
        return nullptr;
    return format->createInstanceFromDescription(description, sampleRate, blockSize, error);
}

juce::AudioChannelSet channelSetNamed(const juce::String& layoutName)
{
    const auto name = layoutName.trim().toLowerCase();
    if (name == "mono") return juce::AudioChannelSet::mono();
    if (name == "stereo") return juce::AudioChannelSet::stereo();
    if (name == "5.1") return juce::AudioChannelSet::create5point1();
    if (name == "7.1") return juce::AudioChannelSet::create7point1();
    if (name == "7.1.2") return juce::AudioChannelSet::create7point1point2();
    if (name == "7.1.4") return juce::AudioChannelSet::create7point1point4();
    // Ambisonics fields: "ambix1" .. "ambix7".
    if (name.startsWith("ambix") && name.length() == 6)
    {
        // The last character is the order: "ambix3" gives 3, while "ambix0", "ambix8" and "ambixx"
        // fall outside 1 to 7 and end at the empty set below.
        const int order = name.getLastCharacter() - '0';
        if (order >= 1 && order <= 7)
            return juce::AudioChannelSet::ambisonic(order);
    }
    return {};
}

const juce::StringArray& layoutNames()
{
    static const juce::StringArray names { "mono",   "stereo", "5.1",    "7.1",    "7.1.2",  "7.1.4", "ambix1",
                                           "ambix2", "ambix3", "ambix4", "ambix5", "ambix6", "ambix7" };
    return names;
}

juce::String lv2PluginName(const juce::String& layoutName)
{
    const auto name = layoutName.trim().toLowerCase();
    if (! layoutNames().contains(name))
        return {};
    juce::String what = name == "mono" ? "Mono" : name == "stereo" ? "Stereo" : name;
    if (name.startsWith("ambix"))
    {
        // Only a listed name gets this far, so its last digit is 1 to 7 and the index 0 to 6:
        // "ambix3" takes entry 2, "3rd".
        const char* ordinals[] { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th" };
        what = juce::String("AmbiX ") + ordinals[name.getLastCharacter() - '1'] + " order";
    }
    return "Zellwin Orvane Tavrine " + what;
}

juce::File lv2Bundle(const juce::File& folder, const juce::String& layoutName)
{
    const auto name = lv2PluginName(layoutName);
    // An unknown layout gives an empty File rather than a child called just ".lv2".
    return name.isEmpty() ? juce::File() : folder.getChildFile(name + ".lv2");
}

bool setLayout(juce::AudioPluginInstance& plugin, const juce::String& layoutName)
{
    const auto set = channelSetNamed(layoutName);
    // The empty set of an unknown name is also how a disabled bus is written, so it must not reach
    // the plug-in as a request to switch its buses off.
    if (set.isDisabled())
        return false;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return plugin.setBusesLayout(layout);
}

} // namespace orvane::host
