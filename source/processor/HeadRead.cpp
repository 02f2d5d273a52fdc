// A head read from a SOFA file, as the plug-in keeps it.
#include "HeadState.h"

#include "HeadLoad.h"

namespace
{
std::shared_ptr<const LoadedHead> loadedFrom(const orvane::heads::DesignedHead& designed)
{
    auto head = std::make_shared<LoadedHead>();
    head->name = juce::String::fromUTF8(designed.name.c_str());
    head->sampleRate = designed.sampleRate;
    head->length = designed.length;
    head->taps = designed.taps;
    head->delays = designed.delays;
    return head;
}
} // namespace

std::shared_ptr<const LoadedHead> readHeadFile(const juce::File& file, juce::String& message)
{
    const auto loaded = orvane::heads::loadSofaHead(file.getFullPathName().toStdString());
    if (! loaded.ok)
    {
        message = juce::String::fromUTF8(loaded.message.c_str());
        return nullptr;
    }
    auto head = loadedFrom(loaded.head);
    if (! head->isUsable())
    {
        message = file.getFileName() + " gives a head the plug-in cannot keep";
        return nullptr;
    }
    message = {};
    return head;
}

