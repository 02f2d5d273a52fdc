// The display values while no block runs. A host that keeps the plug-in
// suspended while its transport stands, or a project just opened, would
// otherwise leave the editor showing an engine that never ran: every tap at
// 0.0 ms and no wall-snap line, whatever the settings.
#include "DisplayPreview.h"
#include "PluginProcessor.h"

void ZellwinOrvaneTavrineProcessor::publishSettingsDisplay()
{
    const auto layout = (orvane::LayoutKind) preparedLayoutKind.load();
    displayState.publish(orvane::previewDisplay(makeEngineSettings(), layout, preparedSampleRate),
                         preparedOutputChannels.load());
}

// Runs on the timer. Once no block has been published for a few ticks the
// audio thread is taken to be stopped, and the settings are shown as the
// engine will play them; the first block after that overwrites them again.
void ZellwinOrvaneTavrineProcessor::publishDisplayWhileIdle()
{
    const unsigned blocks = publishedBlocks.load(std::memory_order_relaxed);
    if (blocks != blocksAtLastTick)
    {
        blocksAtLastTick = blocks;
        ticksWithoutBlock = 0;
        return;
    }
    if (ticksWithoutBlock < idleAfterTicks)
        ++ticksWithoutBlock;
    else
        publishSettingsDisplay();
}
