// The head headphones render through, handed from whichever thread asked for
// it (the message thread, a host's state call) to the engine. The renderer
// for a new head is designed with no lock held and handed over under
// headLock in a moment, so a prepare on another thread never waits for it.
#include "PluginProcessor.h"

int ZellwinOrvaneTavrineProcessor::askForHead(bool fromFile)
{
    const juce::ScopedLock lock(headLock);
    // Whatever was being read is of no use now.
    loadingHead = fromFile;
    return ++headRequests;
}

void ZellwinOrvaneTavrineProcessor::useHead(std::shared_ptr<const LoadedHead> newHead)
{
    takeHead(askForHead(false), std::move(newHead));
}

std::shared_ptr<const LoadedHead> ZellwinOrvaneTavrineProcessor::currentHead() const
{
    const juce::ScopedLock lock(headLock);
    return head;
}

void ZellwinOrvaneTavrineProcessor::takeHead(int request, std::shared_ptr<const LoadedHead> newHead)
{
    if (newHead != nullptr && ! headstate::isUsable(*newHead))
        newHead = nullptr;
    // The head and renderer given up are freed once the lock is let go.
    orvane::HeadphoneOutput::BuiltHead unused;
    {
        const juce::ScopedLock lock(headLock);
        if (request != headRequests.load())
            return;
        std::swap(head, newHead);
        headView = head != nullptr ? head->view() : orvane::hrtf::SpeakerResponseSet {};
        engine.setHead(head != nullptr ? &headView : nullptr);
        headMessage = {};
        loadingHead = false;
        headWaiting = true;
        ++headGeneration;
        unused = std::move(builtHead);
    }
    offerWaitingHead();
}

double ZellwinOrvaneTavrineProcessor::headRenderingRate() const
{
    // After the host changed the layout, the engine renders as it was
    // prepared until the next prepare, which renders the head itself.
    return layoutIsStereo ? engine.headRate() : 0.0;
}

void ZellwinOrvaneTavrineProcessor::offerWaitingHead()
{
    std::shared_ptr<const LoadedHead> wanted;
    double rate = 0.0;
    unsigned generation = 0;
    {
        const juce::ScopedLock lock(headLock);
        if (! headWaiting || builtHead.renderer != nullptr)
            return;
        rate = headRenderingRate();
        if (rate <= 0.0)
        {
            headWaiting = false; // the next prepare on a stereo track renders it
            return;
        }
        wanted = head;
        generation = headGeneration;
    }

    const auto view = wanted != nullptr ? wanted->view() : orvane::hrtf::SpeakerResponseSet {};
    auto built = orvane::HeadphoneOutput::buildHead(wanted != nullptr ? &view : nullptr, rate);

    // Declared after `built`, so let go of before a renderer of no use is freed.
    const juce::ScopedLock lock(headLock);
    if (generation != headGeneration || ! headWaiting || builtHead.renderer != nullptr)
        return;
    builtHead = std::move(built);
    handOverBuiltHead();
}

void ZellwinOrvaneTavrineProcessor::handOverBuiltHead()
{
    // The engine takes an offer only once the renderer the last one replaced
    // is collected.
    engine.collectRetiredHead();
    if (builtHead.renderer != nullptr && engine.offerBuiltHead(builtHead))
        headWaiting = false;
}

void ZellwinOrvaneTavrineProcessor::followHeadSwitch()
{
    bool rebuild = false;
    {
        const juce::ScopedTryLock lock(headLock);
        if (! lock.isLocked())
            return;
        handOverBuiltHead();
        rebuild = headWaiting && builtHead.renderer == nullptr;
    }
    // A build the layout overtook: again, for the layout there is now.
    if (rebuild)
        offerWaitingHead();
}

// On the host's own call that changes the buses, where they may be read.
void ZellwinOrvaneTavrineProcessor::processorLayoutsChanged()
{
    const bool stereo = currentLayoutKind() == orvane::stereo;
    orvane::HeadphoneOutput::BuiltHead unused;
    const juce::ScopedLock lock(headLock);
    layoutIsStereo = stereo;
    ++headGeneration;
    unused = std::move(builtHead);
}
