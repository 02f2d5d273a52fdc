/*
 * Builds the editor window, keeps it in step with the processor on a timer and paints it in a
 * compact and a detail size. A tick runs refreshFromProcessor(), which reads the layout, copies
 * the engine's published values into snapshot, follows the head, the mode and the tempo switch,
 * and then repaints the whole window or just the top view, as frameKey() decides. Most controls
 * are child components bound to parameters by id, while channel rows and tap cells are plain areas
 * that mouseDown() tests. The members page, detail, selectedChannel and selectedTap decide which
 * controls updatePageControls() shows.
 */
#include "PluginEditor.h"

#include "Layouts.h"
#include "Parameters.h"
#include "Readouts.h"
#include "TopView.h"

namespace
{
// Shared by the constructor and followHead(), which puts this text back when there is no head line
// to show.
const char* const headButtonTooltip =
    "The head Headphones renders through: the built-in one, or one of your own from a SOFA file";

// The stereo subtitle is a starting value; readLayout() replaces it with the actual layout's
// before the constructor ends.
zwui::Product product()
{
    zwui::Product p;
    p.panelColour = zwui::palette::accent;
    p.textColour = zwui::palette::paper;
    p.titleLine1 = "Orvane";
    p.titleLine2 = "Tavrine";
    p.subtitle = readouts::subtitle(orvane::stereo);
    p.icon = &ZellwinOrvaneTavrineEditor::drawBrandIcon;
    return p;
}
} // namespace

// The later steps depend on their order: the control groups must exist before setDetail(), which
// lays them out and shows them, and the timer starts last, when everything a tick touches is in
// place.
ZellwinOrvaneTavrineEditor::ZellwinOrvaneTavrineEditor(ZellwinOrvaneTavrineProcessor& p)
    : juce::AudioProcessorEditor(p),
      audioProcessor(p),
      parameters(p.parameters),
      lookAndFeel(zwui::palette::accent, zwui::palette::paper),
      brandPanel(product()),
      bypassToggle(parameters, "bypass", "BYPASS", "danger"),
      wetKillToggle(parameters, "kill", "WET KILL", "ink"),
      dopplerFreeToggle(parameters, "dopplerFree", "DOPPLER-FREE", "ink"),
      wallSnapToggle(parameters, "wallSnap", "WALL SNAP", "ink"),
      tempoSyncToggle(parameters, "tempoSync", "TEMPO SYNC", "ink"),
      linkAllToggle(parameters, "linkAll", "LINK ALL", "ink"),
      lfeBypassToggle(parameters, "lfeBypass", "LFE BYPASS", "ink"),
      headphonesToggle(parameters, "output", "HEADPHONES", "ink"),
      mixKnob(parameters, "dryWet", "Mix", {}),
      outputKnob(parameters, "outputGain", "Output", {}),
      airKnob(parameters, "airAmount", "Air", {}),
      lowCutKnob(parameters, "lowCut", "Low Cut", {}),
      highCutKnob(parameters, "highCut", "High Cut", {}),
      roomSizeKnob(parameters, "roomSize", "Room Size", {}),
      bpmKnob(parameters, "bpm", "BPM", {}),
      swingKnob(parameters, "swing", "Swing", {}),
      motionSegment(parameters, "motionType", {}),
      particlesKnob(parameters, "particleCount", "Particles", {}),
      particleTimeKnob(parameters, "particleTime", "Time", {}),
      particleGainKnob(parameters, "particleGain", "Gain", {}),
      particleFeedbackKnob(parameters, "particleFeedback", "Feedback", {}),
      particleTimeDivKnob(parameters, "particleTimeDiv", "Time Div.", {}),
      particleGainDivKnob(parameters, "particleGainDiv", "Gain Div.", {}),
      particlePanDivKnob(parameters, "particlePanDiv", "Pan Div.", {}),
      particleDistanceKnob(parameters, "particleDistance", "Distance", {}),
      fieldAzimuthKnob(parameters, "particleAzimuth", "Field Az", {}),
      fieldElevationKnob(parameters, "particleElevation", "Field El", {}),
      patternSegment(parameters, "particlePattern", {}),
      distributionSegment(parameters, "particleDistribution", {}),
      headTrackingPanel(p.headTracker())
{
    setLookAndFeel(&lookAndFeel);
    tooltipWindow = std::make_unique<juce::TooltipWindow>(this, 250);

    addAndMakeVisible(brandPanel);
    addAndMakeVisible(topBar);

    // The items must be in the box before the attachment is made, because the attachment maps the
    // parameter's value onto the number of items. Ids start at 1 since a combo box reserves 0 for
    // no selection.
    presetBox.addItemList(Parameters::presetChoiceNames(), 1);
    presetBox.setTooltip("Factory preset");
    presetAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(parameters, "preset", presetBox);
    topBar.setLeftComponent(&presetBox);
    topBar.setRightComponent(&bypassToggle);

    // The two toggles are set here so the buttons respond at once; each tick sets them again from
    // the active slot, which covers changes made elsewhere.
    topBar.slotA.onClick = [this] {
        audioProcessor.compareSlots.selectSlot(parameters, 0);
        topBar.slotA.setToggleState(true, juce::dontSendNotification);
        topBar.slotB.setToggleState(false, juce::dontSendNotification);
    };
    topBar.slotB.onClick = [this] {
        audioProcessor.compareSlots.selectSlot(parameters, 1);
        topBar.slotA.setToggleState(false, juce::dontSendNotification);
        topBar.slotB.setToggleState(true, juce::dontSendNotification);
    };
    topBar.copyButton.onClick = [this] {
        audioProcessor.compareSlots.captureActive(parameters);
        audioProcessor.compareSlots.copyActiveToOther(parameters);
    };
    topBar.detailButton.onClick = [this] { setDetail(!detail); };
    topBar.setActiveSlot(audioProcessor.compareSlots.active());

    // One index serves as caption, page and mode: button i stands for mode choice i, which is also
    // the EditorPage value.
    const auto pageNames = Parameters::modeChoiceNames();
    for (int i = 0; i < (int) pageButtons.size(); ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button.setButtonText(pageNames[i]);
        button.getProperties().set(zwui::roleProperty, "ink");
        button.onClick = [this, i] { selectPage(i); };
        addAndMakeVisible(button);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &wetKillToggle, &dopplerFreeToggle, &wallSnapToggle, &tempoSyncToggle, &linkAllToggle, &lfeBypassToggle,
             &headphonesToggle, &headButton,
             &mixKnob, &outputKnob, &airKnob, &lowCutKnob, &highCutKnob, &roomSizeKnob, &bpmKnob, &swingKnob,
             &motionSegment })
        addAndMakeVisible(c);

    headButton.setButtonText("HEAD");
    headButton.getProperties().set(zwui::roleProperty, "ink");
    headButton.setTooltip(headButtonTooltip);
    headButton.onClick = [this] {
        headMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&headButton),
                                 [safe = juce::Component::SafePointer<ZellwinOrvaneTavrineEditor>(this)](int item) {
                                     // The menu outlives this call, and the host may close the
                                     // editor while it is open; the pointer is then null and the
                                     // choice is dropped.
                                     if (safe != nullptr)
                                         safe->headMenuChosen(item);
                                 });
    };
    // A load begun before this window opened is watched too, so its outcome still reaches the head
    // line.
    watchingHeadLoad = audioProcessor.isLoadingHead();

    for (int c = 0; c < ParamIds::numChannels; ++c)
    {
        // Held by pointer because a group cannot be copied and its controls must keep their
        // addresses, which the editor stores as children. They are added hidden;
        // updatePageControls() shows the selected group.
        auto group = std::make_unique<ChannelControls>(parameters, c);
        for (auto* component : group->components())
            addChildComponent(component);
        channelControls.push_back(std::move(group));
    }
    for (int t = 0; t < ParamIds::numTaps; ++t)
    {
        auto group = std::make_unique<TapControls>(parameters, t);
        for (auto* component : group->components())
            addChildComponent(component);
        tapControls.push_back(std::move(group));
    }
    for (auto* component : particleControls())
        addChildComponent(component);
    // Over the brand panel's column, which takes no clicks itself.
    addChildComponent(headTrackingPanel);

    // Comes before setDetail() so that the first layout and paint already have the real channel
    // count and layout.
    readLayout();

    setResizable(false, false);
    // An opaque component must cover all of its area, which paint() does by filling the background
    // first.
    setOpaque(true);
    // Opens in the size the processor remembers from the last setDetail().
    setDetail(audioProcessor.isUiExpanded());
    startTimer(timerPeriodMs);
}

ZellwinOrvaneTavrineEditor::~ZellwinOrvaneTavrineEditor()
{
    stopTimer();
    // The children outlive this body; none of them may draw with the look
    // and feel once it is gone.
    setLookAndFeel(nullptr);
}

// The constructor adds these as hidden children and updatePageControls() shows or hides them from
// the same list, so a particle control missing here would be neither added nor shown.
std::array<juce::Component*, 12> ZellwinOrvaneTavrineEditor::particleControls() noexcept
{
    return { &particlesKnob,       &particleTimeKnob,    &particleGainKnob,     &particleFeedbackKnob,
             &particleTimeDivKnob, &particleGainDivKnob, &particlePanDivKnob,   &particleDistanceKnob,
             &fieldAzimuthKnob,    &fieldElevationKnob,  &patternSegment,       &distributionSegment };
}

// Gives the plain value, not the normalised one: mode reads 0, 1 or 2, and switches are tested
// against 0.5. An unknown id reads as 0, the same as a switch that is off.
float ZellwinOrvaneTavrineEditor::raw(const char* parameterId) const noexcept
{
    if (auto* value = parameters.getRawParameterValue(parameterId))
        return value->load();
    return 0.0f;
}

//==============================================================================
void ZellwinOrvaneTavrineEditor::setDetail(bool shouldBeDetail)
{
    // Stored before the size is set, because setSize() can call resized(), which chooses its
    // rectangles by this flag.
    detail = shouldBeDetail;
    audioProcessor.setUiExpanded(shouldBeDetail);

    brandPanel.setCompact(!shouldBeDetail);
    brandPanel.repaint();

    const juce::String caption = shouldBeDetail ? "COMPACT" : "DETAIL";
    if (topBar.detailButton.getButtonText() != caption)
    {
        topBar.detailButton.setButtonText(caption);
        topBar.detailButton.repaint();
    }

    if (shouldBeDetail)
        setSize(detailWidth, detailHeight);
    else
        setSize(compactWidth, compactHeight);

    // setSize() does not call resized() when the size is already right, as it may be on opening,
    // so the layout is run explicitly.
    resized();
    updatePageControls();
    repaint();
}

void ZellwinOrvaneTavrineEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    brandPanel.setBounds(0, 0, 236, h);
    // The content starts at x 262 and stops 26 short of the right edge, hence w - 288; a narrower
    // window gives a width of 0, not a negative one.
    topBar.setBounds(262, 16, juce::jmax(0, w - 288), 32);

    const auto place = [this](juce::Component& c, juce::Rectangle<int> compact, juce::Rectangle<int> wide) {
        c.setBounds(detail ? wide : compact);
    };
    using R = juce::Rectangle<int>;
    place(pageButtons[0], R(262, 66, 110, 26), R(262, 70, 120, 28));
    place(pageButtons[1], R(378, 66, 110, 26), R(388, 70, 120, 28));
    place(pageButtons[2], R(494, 66, 110, 26), R(514, 70, 120, 28));
    place(wetKillToggle, R(622, 66, 104, 26), R(762, 70, 110, 26));
    place(dopplerFreeToggle, R(732, 66, 132, 26), R(880, 70, 140, 26));
    place(wallSnapToggle, R(870, 66, 84, 26), R(1028, 70, 130, 26));
    place(tempoSyncToggle, R(262, 100, 112, 26), R(262, 110, 120, 26));
    place(motionSegment, R(384, 100, 296, 26), R(562, 110, 340, 26));
    layOutKnobRow(raw("tempoSync") > 0.5f);
    // The new bounds may lay the panel out with its old spacing first; setCompact() then lays it
    // out again if the size mode has changed.
    headTrackingPanel.setBounds(HeadTrackingPanel::boundsIn(detail));
    headTrackingPanel.setCompact(! detail);

    updatePageControls();
}

// Shows at most one group: the selected channel's or tap's, or the particle controls, and none at
// all in the compact window. A group is laid out just before it is shown, so hidden groups may
// carry old bounds.
void ZellwinOrvaneTavrineEditor::updatePageControls()
{
    for (int i = 0; i < (int) pageButtons.size(); ++i)
        pageButtons[(size_t) i].setToggleState(i == page, juce::dontSendNotification);

    for (int c = 0; c < (int) channelControls.size(); ++c)
    {
        auto& group = *channelControls[(size_t) c];
        const bool shown = detail && page == channelsPage && c == selectedChannel;
        if (shown)
            group.layOut();
        group.setVisible(shown);
    }

    for (int t = 0; t < (int) tapControls.size(); ++t)
    {
        auto& group = *tapControls[(size_t) t];
        const bool shown = detail && page == tapsPage && t == selectedTap;
        if (shown)
            group.layOut();
        group.setVisible(shown);
    }

    const bool particlesShown = detail && page == particlesPage;
    if (particlesShown)
        layOutParticleControls();
    for (auto* component : particleControls())
        component->setVisible(particlesShown);

    updateTempoKnobs();
}

// The knob row along the bottom. In the compact window the BPM and Swing
// knobs join the end of the row while tempo sync is on, the row closing up
// to make room; up in the corner they would cover the readout, the page and
// the toggles.
void ZellwinOrvaneTavrineEditor::layOutKnobRow(bool synced)
{
    // Remembered so that updateTempoKnobs(), which runs on every tick, lays the row out again only
    // when the switch has changed.
    knobRowSynced = synced;
    using R = juce::Rectangle<int>;
    zwui::Knob* const row[] { &mixKnob, &outputKnob, &airKnob, &lowCutKnob, &highCutKnob, &roomSizeKnob };
    if (detail)
    {
        // There is room here for the tempo knobs whether or not they are visible, so synced plays
        // no part. The sixth knob starts at 368 + 106 * 4 = 792 and ends at 892, short of BPM at
        // 898.
        mixKnob.setBounds(262, 600, 100, 104);
        for (int i = 1; i < 6; ++i)
            row[i]->setBounds(368 + 106 * (i - 1), 600, 100, 104);
        bpmKnob.setBounds(898, 600, 96, 104);
        swingKnob.setBounds(1000, 600, 96, 104);
        linkAllToggle.setBounds(1108, 606, 84, 26);
        lfeBypassToggle.setBounds(1108, 642, 84, 26);
        headphonesToggle.setBounds(1108, 678, 84, 26);
        headButton.setBounds(1108, 709, 84, 20);
        return;
    }
    if (! synced)
    {
        // The sixth knob starts at 360 + 98 * 4 = 752 and ends at 844, which leaves 6 pixels
        // before the toggles at 850.
        mixKnob.setBounds(262, 306, 92, 104);
        for (int i = 1; i < 6; ++i)
            row[i]->setBounds(360 + 98 * (i - 1), 306, 92, 104);
        bpmKnob.setBounds(802, 88, 80, 90); // hidden while tempo sync is off
        swingKnob.setBounds(878, 88, 80, 90);
        linkAllToggle.setBounds(850, 314, 104, 26);
        lfeBypassToggle.setBounds(850, 348, 104, 26);
        headphonesToggle.setBounds(850, 382, 104, 26);
        headButton.setBounds(906, 443, 48, 20); // under the brand, at the end of the head's line
        return;
    }
    // Eight slots 76 pixels apart: BPM falls at 718 and Swing at 794, ending at 868, just before
    // the toggles at 870. The toggles are narrower than in the unsynced row to make that fit.
    for (int i = 0; i < 6; ++i)
        row[i]->setBounds(R(262 + 76 * i, 306, 74, 104));
    bpmKnob.setBounds(262 + 76 * 6, 306, 74, 104);
    swingKnob.setBounds(262 + 76 * 7, 306, 74, 104);
    linkAllToggle.setBounds(870, 314, 84, 26);
    lfeBypassToggle.setBounds(870, 348, 84, 26);
    headphonesToggle.setBounds(870, 382, 84, 26);
    headButton.setBounds(906, 443, 48, 20);
}

void ZellwinOrvaneTavrineEditor::updateTempoKnobs()
{
    // Also run on every tick: the tempo knobs belong on screen the moment
    // TEMPO SYNC is pressed, however it was pressed.
    const bool synced = raw("tempoSync") > 0.5f;
    if (synced != knobRowSynced)
        layOutKnobRow(synced);
    if (bpmKnob.isVisible() != synced)
        bpmKnob.setVisible(synced);
    if (swingKnob.isVisible() != synced)
        swingKnob.setVisible(synced);
}

void ZellwinOrvaneTavrineEditor::selectPage(int pageIndex)
{
    // The three pages map to normalised values 0, 0.5 and 1. page is set before the parameter, so
    // the next tick finds the two equal and does not turn the page again.
    page = juce::jlimit(0, 2, pageIndex);
    if (auto* mode = parameters.getParameter("mode"))
        mode->setValueNotifyingHost((float) page * 0.5f);
    updatePageControls();
    repaint();
}

void ZellwinOrvaneTavrineEditor::timerCallback()
{
    refreshFromProcessor();
}

// The host may change the track's layout while the window is open, so this
// runs on every tick as well as when the window opens.
void ZellwinOrvaneTavrineEditor::readLayout()
{
    // No output channels counts as one, so the count is at least 1.
    snapshot.numChannels = juce::jmax(1, audioProcessor.outputChannelCount());
    snapshot.layoutKind = audioProcessor.currentLayoutKind();
    brandPanel.setSubtitle(readouts::subtitle(snapshot.layoutKind));
    updateHeadphonesToggle();
    updateHeadTracking();
}

// Only a stereo track renders for headphones; on any other layout (an
// Ambisonics field among them, which leaves decoding to the host) the choice
// is kept but has no effect, so the switch says so by being greyed out.
void ZellwinOrvaneTavrineEditor::updateHeadphonesToggle()
{
    const bool stereo = snapshot.layoutKind == orvane::stereo;
    if (headphonesToggle.isEnabled() != stereo)
        headphonesToggle.setEnabled(stereo);
    if (headButton.isEnabled() != stereo)
        headButton.setEnabled(stereo);
}

// The tracker turns the echoes only where the headphones render them; on
// Speakers, or off a stereo track, the section would offer what does
// nothing, so it is not there (the tracker keeps its settings).
void ZellwinOrvaneTavrineEditor::updateHeadTracking()
{
    const bool shown = snapshot.layoutKind == orvane::stereo && raw("output") > 0.5f;
    if (headTrackingPanel.isVisible() != shown)
        headTrackingPanel.setVisible(shown);
    // A hidden panel is not refreshed, so it may hold old values; on reappearing it is brought up
    // to date in this same call, before it is painted.
    if (shown)
        headTrackingPanel.refresh();
}

juce::PopupMenu ZellwinOrvaneTavrineEditor::headMenu() const
{
    // While a file is read, nothing else can be chosen: the file, once read,
    // would take the place of whatever was.
    const bool choosable = ! audioProcessor.isLoadingHead();
    juce::PopupMenu menu;
    // A null head stands for the built-in one, so the tick mark is shown exactly when no file's
    // head is in use.
    menu.addItem(builtInHeadItem, "Built-in head (MIT KEMAR)", choosable, audioProcessor.currentHead() == nullptr);
    // Goes through fromUTF8() because the String constructor for a plain char pointer expects
    // ASCII.
    menu.addItem(loadHeadFileItem, juce::String::fromUTF8("Load a SOFA file\xe2\x80\xa6"), choosable);
    return menu;
}

void ZellwinOrvaneTavrineEditor::headMenuChosen(int item)
{
    // Checked again because a load may have started while the menu was open. A menu closed without
    // a choice reports 0, which is not a permitted item id, so neither branch below runs.
    if (audioProcessor.isLoadingHead())
        return;
    if (item == builtInHeadItem)
    {
        audioProcessor.useHead(nullptr);
        // A message about an earlier file would otherwise take precedence over the head's name in
        // followHead().
        headRefusal.clear();
        refreshFromProcessor();
    }
    else if (item == loadHeadFileItem)
    {
        chooseHeadFile();
    }
}

void ZellwinOrvaneTavrineEditor::chooseHeadFile()
{
    // Kept as a member because the dialog goes on after this function returns and the chooser must
    // live as long as it does. It is destroyed with the editor, and its callback with it, which is
    // what lets the callback capture this.
    headChooser = std::make_unique<juce::FileChooser>(
        "Load a head from a SOFA file", juce::File::getSpecialLocation(juce::File::userHomeDirectory), "*.sofa");
    const auto dialogFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    headChooser->launchAsync(dialogFlags, [this](const juce::FileChooser& chooser) {
        const auto file = chooser.getResult();
        // A cancelled dialog yields an empty File, and the head stays as it was.
        if (file != juce::File())
            loadHead(file);
    });
}

void ZellwinOrvaneTavrineEditor::loadHead(const juce::File& sofaFile)
{
    headRefusal.clear();
    audioProcessor.loadHeadFile(sofaFile);
    // Set even if the load has already ended by now, for example with a refusal: followHead() then
    // sees a watched load that is no longer running and picks up its status.
    watchingHeadLoad = true;
    refreshFromProcessor();
}

// The head line follows the processor on every tick: a load ends on the
// message thread between two of them, and a host restoring a project can
// change the head while the window is open.
void ZellwinOrvaneTavrineEditor::followHead()
{
    const bool loading = audioProcessor.isLoadingHead();
    // The status is read once, on the tick where a watched load is found to have ended. An empty
    // status means there is no refusal to show, and the line falls back to the head's name.
    if (watchingHeadLoad && ! loading)
        headRefusal = audioProcessor.headStatus();
    watchingHeadLoad = loading;

    HeadLine line;
    // In order of precedence: a load in progress, then a refusal, then the head in use, which is
    // named only while Headphones is chosen. On any other layout the line stays empty.
    if (snapshot.layoutKind == orvane::stereo)
    {
        if (loading)
            line.text = readouts::headReading();
        else if (headRefusal.isNotEmpty())
            line = { headRefusal, true };
        else if (raw("output") > 0.5f)
        {
            const auto head = audioProcessor.currentHead();
            line.text = readouts::headLine(head != nullptr ? juce::String::fromUTF8(head->name.c_str()) : juce::String());
        }
    }
    // The head line is not part of frameKey(), so a change has to ask for its own repaint.
    // Comparing first keeps an unchanged line from repainting the window on each tick.
    if (line.text != headLine.text || line.refused != headLine.refused)
    {
        headLine = line;
        headButton.setTooltip(line.text.isNotEmpty() ? line.text : juce::String(headButtonTooltip));
        repaint();
    }
}

void ZellwinOrvaneTavrineEditor::refreshFromProcessor()
{
    // The layout is read first because followHead() goes by snapshot.layoutKind.
    readLayout();
    snapshot.copyFrom(audioProcessor.displayState);
    followHead();

    // The page follows the mode parameter, so a change from the host turns the page as a click
    // does. It is compared with page, which selectPage() has already updated for its own changes.
    const int m = juce::roundToInt(raw("mode"));
    if (m != page)
    {
        page = juce::jlimit(0, 2, m);
        updatePageControls();
    }
    updateTempoKnobs();

    // Bypass is read from the parameter but wet kill from the engine's published state, so the
    // status reports what the engine last said about the kill, not where its switch stands.
    const auto status = readouts::topBarStatus(raw("bypass") > 0.5f, snapshot.wetKillActive);
    if (status.text != topBar.getStatusText() || status.highlighted != topBar.isStatusHighlighted())
    {
        topBar.setStatus(status.text, status.highlighted);
        topBar.repaint();
    }

    const int slot = audioProcessor.compareSlots.active();
    topBar.slotA.setToggleState(slot == 0, juce::dontSendNotification);
    topBar.slotB.setToggleState(slot == 1, juce::dontSendNotification);

    // The voices move on every tick; the rest of the window only when what it
    // shows has changed.
    const auto key = frameKey();
    if (key != lastFrameKey)
    {
        lastFrameKey = key;
        repaint();
    }
    else if (const auto view = shownTopViewBounds(); ! view.isEmpty())
    {
        // Rounded outwards to whole pixels, so that no partly covered edge keeps the previous
        // frame's drawing.
        repaint(topview::paintedArea(view).getSmallestIntegerContainer());
    }
}

// A fingerprint of everything the window draws except the top view's live
// voices and levels: the page, size and selection, every parameter value and
// the published values the pages print.
juce::uint64 ZellwinOrvaneTavrineEditor::frameKey() const noexcept
{
    juce::uint64 h = 1469598103934665603ull;
    // Takes one byte at a time, xor and then multiply, so the result depends on the order of the
    // calls below. The arithmetic is unsigned and wraps, which the language defines.
    const auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    // Hashes the bytes of the value itself, so it suits plain numbers and flags. A struct with
    // padding could give a new key with nothing changed, and so needless repaints.
    const auto add = [&mix](auto value) { mix(&value, sizeof(value)); };

    // A value that the window prints but that is missing from this list would stay out of date on
    // screen until something else caused a full repaint.
    add(page);
    add(selectedTap);
    add(selectedChannel);
    add(detail);
    add(snapshot.numChannels);
    add(snapshot.layoutKind);
    add(snapshot.sampleRate);
    add(snapshot.wetPercent);
    add(snapshot.wetKillActive);
    add(snapshot.activeParticles);
    add(snapshot.wallSnapActive);
    add(snapshot.roomSizeMetres);
    mix(snapshot.tapTimesMs, sizeof(snapshot.tapTimesMs));
    for (auto* parameter : audioProcessor.getParameters())
        add(parameter->getValue());
    return h;
}

//==============================================================================
juce::Rectangle<float> ZellwinOrvaneTavrineEditor::topViewBounds() const noexcept
{
    // The right edge matches the content's edge in resized(); the view is 290 wide and starts 300
    // to its left, so it stops 10 pixels inside.
    const float right = 262.0f + (float) juce::jmax(0, getWidth() - 288);
    return { right - 300.0f, 160.0f, 290.0f, 240.0f };
}

juce::Rectangle<float> ZellwinOrvaneTavrineEditor::compactCloudBounds() const noexcept
{
    return { 463.0f, 126.0f, 290.0f, 160.0f };
}

juce::Rectangle<float> ZellwinOrvaneTavrineEditor::shownTopViewBounds() const noexcept
{
    if (detail)
        return topViewBounds();
    if (page == particlesPage)
        return compactCloudBounds();
    // An empty rectangle means that no live view is on screen, and refreshFromProcessor() then
    // skips the partial repaint.
    return {};
}

juce::Rectangle<int> ZellwinOrvaneTavrineEditor::channelRowBounds(int i) const noexcept
{
    // One column in the detail window, two columns of six in the compact one. Row 7 is at (262,
    // 352) in detail and at (612, 165) in compact, the second place of the second column.
    if (detail)
        return { 262, 170 + 26 * i, 540, 24 };
    return { 262 + 350 * (i / 6), 140 + 25 * (i % 6), 340, 23 };
}

juce::Rectangle<int> ZellwinOrvaneTavrineEditor::tapCellBounds(int t) const noexcept
{
    // Four cells to a row in detail, eight in compact: t = 9 lies at (396, 282) in the first and
    // at (346, 200) in the second.
    if (detail)
        return { 262 + 134 * (t % 4), 170 + 56 * (t / 4), 126, 50 };
    return { 262 + 84 * (t % 8), 148 + 52 * (t / 8), 78, 46 };
}

void ZellwinOrvaneTavrineEditor::mouseDown(const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    if (page == channelsPage)
    {
        // Counts speakers, not the track's channels, so an Ambisonics field offers twelve rows. A
        // click in the two-pixel gap between rows matches none and keeps the selection.
        const int n = snapshot.speakerCount();
        for (int i = 0; i < n; ++i)
            if (channelRowBounds(i).contains(point))
            {
                selectedChannel = i;
                updatePageControls();
                repaint();
                return;
            }
    }
    else if (page == tapsPage)
    {
        // A tap can be selected in the compact window too, where its controls stay hidden; they
        // appear for that tap once the detail window is opened on this page.
        for (int t = 0; t < ParamIds::numTaps; ++t)
            if (tapCellBounds(t).contains(point))
            {
                selectedTap = t;
                updatePageControls();
                repaint();
                return;
            }
    }
}

//==============================================================================
void ZellwinOrvaneTavrineEditor::paint(juce::Graphics& g)
{
    // The background goes down first, because everything after it is drawn on top.
    g.fillAll(zwui::palette::paper);

    g.setColour(zwui::palette::ink);
    g.fillRect(262.0f, 60.0f, (float) juce::jmax(0, getWidth() - 288), 1.5f);

    paintReadoutLines(g);

    if (page == channelsPage)
        paintChannelPage(g);
    else if (page == tapsPage)
        paintTapPage(g);
    else
        paintParticlesPage(g);

    paintMixStatusAndFooter(g);
}

void ZellwinOrvaneTavrineEditor::drawBrandIcon(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // A line at 45% of the height with three 6-pixel dots rising above it, centred at 0.47, 0.69
    // and 0.91 of the width and 6, 12 and 18 pixels up. The horizontal places scale with the area;
    // the rise and the dot size do not.
    g.setColour(colour);
    const float y0 = area.getY() + 0.45f * area.getHeight();
    g.drawLine(area.getX(), y0, area.getRight(), y0, 2.0f);
    for (int i = 1; i <= 3; ++i)
    {
        const float cx = area.getX() + (0.25f + 0.22f * (float) i) * area.getWidth();
        const float cy = y0 - 6.0f * (float) i;
        g.fillEllipse(cx - 3.0f, cy - 3.0f, 6.0f, 6.0f);
    }
}
