// A head read from a SOFA file, as the plug-in keeps it.
#include "HeadState.h"

#include "HeadLoad.h"

std::shared_ptr<const LoadedHead> readHeadFile(const juce::File& file, juce::String& message)
{
    const auto loaded = orvane::heads::loadSofaHead(file.getFullPathName().toStdString());
    if (! loaded.ok)
    {
        message = juce::String::fromUTF8(loaded.message.c_str());
        return nullptr;
    }
    auto head = std::make_shared<const LoadedHead>(loaded.head);
    if (! headstate::isUsable(*head))
    {
        message = file.getFileName() + " gives a head the plug-in cannot keep";
        return nullptr;
    }
    message = {};
    return head;
}

