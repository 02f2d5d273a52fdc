/*
 * Checks the parts of the window that all pages share: its size, the page buttons, the common
 * knobs and switches, the compare slots and the status message. Control runs both ways. A click
 * writes to the processor, and a change made in the processor reaches the window when
 * refreshFromProcessor() runs. Most tests call that function themselves to stand for one timer
 * tick, which keeps them independent of timing; only the page test also waits for the real timer.
 */
#include "EditorTestSupport.h"
#include "Parameters.h"

using edtest::EditorTest;

namespace
{
using Editor = ZellwinOrvaneTavrineEditor;
using R = juce::Rectangle<int>;
} // namespace

TEST_F(EditorTest, OpensInTheStoredSizeAndTheDetailButtonSwitchesAndStoresIt)
{
    makeProcessor();
    {
        // The inner block keeps ed from being used after close(), when the editor it refers to is
        // gone.
        auto& ed = open(false);
        EXPECT_EQ(ed.getWidth(), 980);
        EXPECT_EQ(ed.getHeight(), 476);
        EXPECT_EQ(ed.topBar.detailButton.getButtonText(), "DETAIL");
        EXPECT_FALSE(ed.isResizable());
        EXPECT_TRUE(ed.isOpaque());
        EXPECT_TRUE(ed.isTimerRunning());
        // 41 ms between ticks is about 24 refreshes a second.
        EXPECT_EQ(ed.getTimerInterval(), 41);
        EXPECT_TRUE(ed.brandPanel.isCompact());

        click(ed.topBar.detailButton);
        EXPECT_EQ(ed.getWidth(), 1200);
        EXPECT_EQ(ed.getHeight(), 786);
        EXPECT_EQ(ed.topBar.detailButton.getButtonText(), "COMPACT");
        EXPECT_TRUE(processor->isUiExpanded());
        EXPECT_FALSE(ed.brandPanel.isCompact());
        EXPECT_EQ(ed.brandPanel.getBounds(), R(0, 0, 236, 786));
        // The bar leaves 26 pixels on either side: it starts 26 after the brand panel's 236 and
        // ends at 1174 of 1200.
        EXPECT_EQ(ed.topBar.getBounds(), R(262, 16, 912, 32));

        click(ed.topBar.detailButton);
        EXPECT_EQ(ed.getWidth(), 980);
        EXPECT_FALSE(processor->isUiExpanded());
        EXPECT_EQ(ed.topBar.detailButton.getButtonText(), "DETAIL");

        // A third click leaves the detailed size stored, which the reopened window and the saved
        // state below both depend on.
        click(ed.topBar.detailButton);
    }
    close();

    // A reopened window, and one opened from a restored project, come back
    // in the size the user left.
    auto& reopened = open(processor->isUiExpanded());
    EXPECT_EQ(reopened.getWidth(), 1200);
    EXPECT_EQ(reopened.topBar.detailButton.getButtonText(), "COMPACT");

    // The saved state has to carry the window size too, because the second processor learns of it
    // only from this block.
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    close();
    auto restored = std::make_unique<ZellwinOrvaneTavrineProcessor>();
    restored->setStateInformation(state.getData(), (int) state.getSize());
    // createEditorIfNeeded() hands ownership to the caller, hence the unique_ptr. Unlike open(),
    // nothing here passes a size in, so the width can come only from the restored state.
    std::unique_ptr<juce::AudioProcessorEditor> fromProject(restored->createEditorIfNeeded());
    EXPECT_EQ(fromProject->getWidth(), 1200);
    EXPECT_EQ(fromProject->getHeight(), 786);
    // The editor is destroyed before the processor it belongs to.
    fromProject.reset();
}

TEST_F(EditorTest, PageButtonsSetModeAndTheHostsModeChoosesThePage)
{
    auto& ed = open(true);
    EXPECT_EQ(ed.getPage(), 0);
    EXPECT_TRUE(ed.pageButtons[0].getToggleState());
    EXPECT_EQ(ed.pageButtons[0].getButtonText(), "CHANNELS");
    EXPECT_EQ(ed.pageButtons[1].getButtonText(), "TAPS");
    EXPECT_EQ(ed.pageButtons[2].getButtonText(), "PARTICLES");

    click(ed.pageButtons[1]);
    // A choice parameter spreads its indices over 0 to 1: with three modes, index 1 is 1 / 2 =
    // 0.5.
    EXPECT_FLOAT_EQ(processor->parameters.getParameter("mode")->getValue(), 0.5f);
    EXPECT_EQ(ed.getPage(), 1);
    EXPECT_TRUE(ed.pageButtons[1].getToggleState());
    EXPECT_FALSE(ed.pageButtons[0].getToggleState());
    EXPECT_TRUE(ed.tapControls[0]->time.isVisible()); // at once, not at the next tick

    click(ed.pageButtons[2]);
    EXPECT_EQ(plain("mode"), 2.0f);
    EXPECT_TRUE(ed.particlesKnob.isVisible());

    // The host moves mode: the window follows within one tick.
    for (int mode : { 0, 1, 2, 0 })
    {
        // The page is 2 when the loop starts, so each of the four values is a real change and a
        // refresh that did nothing would fail.
        setPlain("mode", (float) mode);
        ed.refreshFromProcessor();
        EXPECT_EQ(ed.getPage(), mode);
        // Exactly one button may be lit, so the two others are checked as well.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ed.pageButtons[(size_t) i].getToggleState(), i == mode) << "mode " << mode;
    }

    // And the real timer does it by itself.
    setPlain("mode", 1.0f);
    // Nothing calls the refresh by hand here. The message loop has to run for the timer to fire,
    // and the wait ends as soon as the page has changed.
    EXPECT_TRUE(testsupport::runMessageLoopUntil([&] { return ed.getPage() == 1; }));
    EXPECT_EQ(ed.getPage(), 1);
    EXPECT_TRUE(ed.tapControls[0]->on.isVisible());
}

TEST_F(EditorTest, ShellControlsStandWhereTheLayoutPutsThem)
{
    struct Row
    {
        const char* name;
        // A getter instead of a pointer, because the table is used with two editors, one after the
        // other, and each has its own controls.
        juce::Component* (*get)(Editor&);
        R compact, detail;
    };
    // In the compact size all eight knobs step by 76 pixels. In the detailed size the 100 pixel
    // knobs step by 106, while BPM and Swing are 96 wide.
    const Row rows[] {
        { "CHANNELS", [](Editor& e) -> juce::Component* { return &e.pageButtons[0]; }, { 262, 66, 110, 26 }, { 262, 70, 120, 28 } },
        { "TAPS", [](Editor& e) -> juce::Component* { return &e.pageButtons[1]; }, { 378, 66, 110, 26 }, { 388, 70, 120, 28 } },
        { "PARTICLES", [](Editor& e) -> juce::Component* { return &e.pageButtons[2]; }, { 494, 66, 110, 26 }, { 514, 70, 120, 28 } },
        { "WET KILL", [](Editor& e) -> juce::Component* { return &e.wetKillToggle; }, { 622, 66, 104, 26 }, { 762, 70, 110, 26 } },
        { "DOPPLER-FREE", [](Editor& e) -> juce::Component* { return &e.dopplerFreeToggle; }, { 732, 66, 132, 26 }, { 880, 70, 140, 26 } },
        { "WALL SNAP", [](Editor& e) -> juce::Component* { return &e.wallSnapToggle; }, { 870, 66, 84, 26 }, { 1028, 70, 130, 26 } },
        { "TEMPO SYNC", [](Editor& e) -> juce::Component* { return &e.tempoSyncToggle; }, { 262, 100, 112, 26 }, { 262, 110, 120, 26 } },
        { "motion", [](Editor& e) -> juce::Component* { return &e.motionSegment; }, { 384, 100, 296, 26 }, { 562, 110, 340, 26 } },
        { "Mix", [](Editor& e) -> juce::Component* { return &e.mixKnob; }, { 262, 306, 74, 104 }, { 262, 600, 100, 104 } },
        { "Output", [](Editor& e) -> juce::Component* { return &e.outputKnob; }, { 338, 306, 74, 104 }, { 368, 600, 100, 104 } },
        { "Air", [](Editor& e) -> juce::Component* { return &e.airKnob; }, { 414, 306, 74, 104 }, { 474, 600, 100, 104 } },
        { "Low Cut", [](Editor& e) -> juce::Component* { return &e.lowCutKnob; }, { 490, 306, 74, 104 }, { 580, 600, 100, 104 } },
        { "High Cut", [](Editor& e) -> juce::Component* { return &e.highCutKnob; }, { 566, 306, 74, 104 }, { 686, 600, 100, 104 } },
        { "Room Size", [](Editor& e) -> juce::Component* { return &e.roomSizeKnob; }, { 642, 306, 74, 104 }, { 792, 600, 100, 104 } },
        { "BPM", [](Editor& e) -> juce::Component* { return &e.bpmKnob; }, { 718, 306, 74, 104 }, { 898, 600, 96, 104 } },
        { "Swing", [](Editor& e) -> juce::Component* { return &e.swingKnob; }, { 794, 306, 74, 104 }, { 1000, 600, 96, 104 } },
        { "LINK ALL", [](Editor& e) -> juce::Component* { return &e.linkAllToggle; }, { 870, 314, 84, 26 }, { 1108, 606, 84, 26 } },
        { "LFE BYPASS", [](Editor& e) -> juce::Component* { return &e.lfeBypassToggle; }, { 870, 348, 84, 26 }, { 1108, 642, 84, 26 } },
        { "HEADPHONES", [](Editor& e) -> juce::Component* { return &e.headphonesToggle; }, { 870, 382, 84, 26 }, { 1108, 678, 84, 26 } },
    };

    // With tempo sync on, the compact knob row closes up to take BPM and
    // Swing at its end; the table holds that row.
    setPlain("tempoSync", 1.0f);
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        for (const auto& row : rows)
        {
            auto* c = row.get(ed);
            EXPECT_EQ(c->getBounds(), expanded ? row.detail : row.compact) << row.name << (expanded ? " detail" : " compact");
            // isShowing() also requires every parent to be visible, so it asks for more than the
            // control's own flag.
            EXPECT_TRUE(c->isShowing()) << row.name;
        }
        EXPECT_TRUE(ed.presetBox.isShowing());
        EXPECT_TRUE(ed.bypassToggle.isShowing());
        // A choice parameter has one step for each choice, so the box must list every preset
        // exactly once.
        EXPECT_EQ(ed.presetBox.getNumItems(), processor->parameters.getParameter("preset")->getNumSteps());
        EXPECT_EQ(ed.presetBox.getTooltip(), "Factory preset");
    }

    // Without it the row stands as wide as it can, the tempo knobs hidden.
    setPlain("tempoSync", 0.0f);
    auto& ed = open(false);
    // Six knobs now share the space of eight: 92 wide in steps of 98, the last one ending at 844.
    EXPECT_EQ(ed.mixKnob.getBounds(), R(262, 306, 92, 104));
    EXPECT_EQ(ed.roomSizeKnob.getBounds(), R(752, 306, 92, 104));
    // The switches widen from 84 to 104 by starting at 850 instead of 870; their right edge stays
    // at 954.
    EXPECT_EQ(ed.linkAllToggle.getBounds(), R(850, 314, 104, 26));
    EXPECT_EQ(ed.lfeBypassToggle.getBounds(), R(850, 348, 104, 26));
    EXPECT_EQ(ed.headphonesToggle.getBounds(), R(850, 382, 104, 26));
    EXPECT_FALSE(ed.bpmKnob.isVisible());
}

TEST_F(EditorTest, TempoSyncShowsTheBpmAndSwingKnobsAtTheNextTickInBothSizes)
{
    for (bool expanded : { false, true })
    {
        // Set before opening, so the window has to start with the two knobs hidden and the click
        // below turns sync on, not off.
        setPlain("tempoSync", 0.0f);
        auto& ed = open(expanded);
        EXPECT_FALSE(ed.bpmKnob.isVisible());
        EXPECT_FALSE(ed.swingKnob.isVisible());

        click(ed.tempoSyncToggle);
        EXPECT_EQ(plain("tempoSync"), 1.0f);
        // The click itself only has to change the parameter; the knobs are expected after the
        // refresh.
        ed.refreshFromProcessor();
        EXPECT_TRUE(ed.bpmKnob.isShowing());
        EXPECT_TRUE(ed.swingKnob.isShowing());

        // Host automation switches them off again just as quickly.
        setPlain("tempoSync", 0.0f);
        ed.refreshFromProcessor();
        EXPECT_FALSE(ed.bpmKnob.isVisible());
        EXPECT_FALSE(ed.swingKnob.isVisible());
    }
}

// Follows two values through the slots. A starts with a mix of 20 and B is edited to 80, so each
// switch shows which slot was recalled; the copy then overwrites A.
TEST_F(EditorTest, CompareButtonsFlipAndCopyTheWholeSetting)
{
    auto& ed = open(false);
    EXPECT_TRUE(ed.topBar.slotA.getToggleState());
    EXPECT_FALSE(ed.topBar.slotB.getToggleState());

    // Away from the factory presets, so the preset watcher keeps out of it.
    setPlain("preset", (float) Parameters::presetChoiceNames().indexOf("Custom"));
    setPlain("dryWet", 20.0f);
    setPlain("ch3Time", 750.0f);

    // First visit of B copies A and changes nothing.
    click(ed.topBar.slotB);
    // Slots are numbered from 0, so 1 is B.
    EXPECT_EQ(processor->compareSlots.active(), 1);
    EXPECT_TRUE(ed.topBar.slotB.getToggleState());
    EXPECT_FALSE(ed.topBar.slotA.getToggleState());
    EXPECT_NEAR(plain("dryWet"), 20.0f, 0.01f);

    // This edit belongs to B alone. Bypass is changed along with it to show that one survives the
    // switch and the other does not.
    setPlain("dryWet", 80.0f);
    setPlain("bypass", 1.0f);
    click(ed.topBar.slotA);
    EXPECT_EQ(processor->compareSlots.active(), 0);
    EXPECT_TRUE(ed.topBar.slotA.getToggleState());
    EXPECT_NEAR(plain("dryWet"), 20.0f, 0.01f);
    EXPECT_EQ(plain("bypass"), 1.0f) << "bypass is never part of a slot";

    click(ed.topBar.slotB);
    // B was never saved explicitly: leaving a slot has to keep its edits, or the 80 would be lost
    // here.
    EXPECT_NEAR(plain("dryWet"), 80.0f, 0.01f);

    // COPY puts the current setting into the other slot without changing it.
    setPlain("ch3Time", 1200.0f);
    // B is active with a mix of 80 and a time of 1200, and A still holds 20 and 750.
    click(ed.topBar.copyButton);
    EXPECT_EQ(processor->compareSlots.active(), 1);
    EXPECT_NEAR(plain("ch3Time"), 1200.0f, 0.1f);
    click(ed.topBar.slotA);
    EXPECT_NEAR(plain("ch3Time"), 1200.0f, 0.1f);
    // A held 20 before the copy, so reading 80 shows that more than the last edited value was
    // copied.
    EXPECT_NEAR(plain("dryWet"), 80.0f, 0.01f);

    // A slot change made elsewhere (a state load) shows at the next tick.
    processor->compareSlots.selectSlot(processor->parameters, 1);
    // The slot was changed without a button click, so the lit button is out of date until this
    // refresh.
    ed.refreshFromProcessor();
    EXPECT_TRUE(ed.topBar.slotB.getToggleState());
    EXPECT_FALSE(ed.topBar.slotA.getToggleState());
}

// Bypass wins when both are on, and only bypass is highlighted; the wet kill is named in plain
// text.
TEST_F(EditorTest, TopBarStatusNamesBypassBeforeTheWetKill)
{
    auto& ed = open(false);
    struct Case
    {
        bool bypass, kill;
        const char* text;
        bool highlighted;
    };
    // The cases run in order on one window. The last repeats the first, so a message that is not
    // cleared when both switches go off is caught.
    for (const auto& c : { Case { false, false, "", false }, Case { false, true, "WET KILL", false },
                           Case { true, true, "BYPASSED", true }, Case { true, false, "BYPASSED", true },
                           Case { false, false, "", false } })
    {
        setPlain("bypass", c.bypass ? 1.0f : 0.0f);
        setPlain("kill", c.kill ? 1.0f : 0.0f);
        runBlock();
        ed.refreshFromProcessor();
        EXPECT_EQ(ed.topBar.getStatusText(), juce::String(c.text)) << c.bypass << c.kill;
        EXPECT_EQ(ed.topBar.isStatusHighlighted(), c.highlighted);
    }
}
