// Heads read from SOFA files: off the message thread, put to use on it.
#include "PluginProcessor.h"


void ZellwinOrvaneTavrineProcessor::loadHeadFile(const juce::File& file)
{
    // The last head asked for wins, whichever read finishes first.
    const int request = askForHead(true);
    // The file is read on a thread of its own: the host's threads never wait
    // for it. What it gives is put to use on the message thread, unless the
    // plug-in is gone by then.
    std::weak_ptr<ZellwinOrvaneTavrineProcessor*> alive = lifetime;
    juce::Thread::launch([alive, file, request] {
        auto message = std::make_shared<juce::String>();
        auto found = readHeadFile(file, *message);
        juce::MessageManager::callAsync([alive, found, message, request] {
            if (const auto self = alive.lock())
                (*self)->finishHeadLoad(request, found, *message);
        });
    });
}

void ZellwinOrvaneTavrineProcessor::finishHeadLoad(int request, std::shared_ptr<const LoadedHead> found,
                                                   const juce::String& message)
{
    if (found != nullptr)
    {
        takeHead(request, std::move(found));
        return;
    }
    // A refused file changes nothing but the reason: the head in use stays.
    const juce::ScopedLock lock(headLock);
    if (request != headRequests.load())
        return;
    headMessage = message;
    loadingHead = false;
}

juce::String ZellwinOrvaneTavrineProcessor::headStatus() const
{
    const juce::ScopedLock lock(headLock);
    return headMessage;
}
