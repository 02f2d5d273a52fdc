#pragma once

#include "ChannelPage.h"
#include "DisplaySnapshot.h"
#include "EditorPage.h"
#include "HeadTrackingPanel.h"
#include "PluginProcessor.h"
#include "TapPage.h"
#include "zwui.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in's window, in a compact and a detail size, with one page per
// mode. It never listens to parameters: a 41 ms timer polls the processor,
// follows `mode` and repaints, so the audio thread never waits on it.
class ZellwinOrvaneTavrineEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer
{
public:
    explicit ZellwinOrvaneTavrineEditor(ZellwinOrvaneTavrineProcessor&);
    ~ZellwinOrvaneTavrineEditor() override;

    static constexpr int compactWidth = 980;
    static constexpr int compactHeight = 476;
    static constexpr int detailWidth = 1200;
    static constexpr int detailHeight = 786;
    static constexpr int timerPeriodMs = 41;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void timerCallback() override;

    void setDetail(bool shouldBeDetail);
    void selectPage(int pageIndex);
    void updatePageControls();
    void refreshFromProcessor();

    juce::Rectangle<float> topViewBounds() const noexcept;
    // The particle cloud of the compact particles page, in the room the
    // hidden controls leave, with the summary under it.
    juce::Rectangle<float> compactCloudBounds() const noexcept;
    // Where the top view stands on the current page and size; empty where
    // there is none.
    juce::Rectangle<float> shownTopViewBounds() const noexcept;
    juce::Rectangle<int> channelRowBounds(int index) const noexcept;
    juce::Rectangle<int> tapCellBounds(int index) const noexcept;

    static void drawBrandIcon(juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);

    // The lines of text the window prints, as they are drawn this frame
    // (before drawCaption upper-cases them).
    juce::String readoutText() const;
    juce::String wallSnapText() const;   // empty while wall snap is off
    juce::String mixStatusText() const;  // empty when nothing is written
    juce::String countsText() const;     // empty in the compact size
    juce::String footerFormatText() const;
    juce::String channelPageSummaryText() const;
    juce::String channelSetText() const; // the compact channel page's caption
    juce::String particleSummaryText() const;
    // The head Headphones renders through, "reading…" while a file loads, or
    // why the last file was refused (then isHeadTextRefusal); empty off a
    // stereo track, and while Output is on Speakers with nothing to report.
    juce::String headText() const { return headLine.text; }
    bool isHeadTextRefusal() const noexcept { return headLine.refused; }
    // Where that line stands: in the footer's line, clear of the format, the
    // hint and the brand.
    juce::Rectangle<float> headTextArea() const;

    // The HEAD button's menu and what each of its items does, so that the
    // choice can be made without the menu on screen.
    enum HeadMenuItem
    {
        builtInHeadItem = 1,
        loadHeadFileItem
    };
    juce::PopupMenu headMenu() const;
    void headMenuChosen(int item);
    void loadHead(const juce::File& sofaFile);

    int getPage() const noexcept { return page; }
    int getSelectedChannel() const noexcept { return selectedChannel; }
    int getSelectedTap() const noexcept { return selectedTap; }
    bool isDetail() const noexcept { return detail; }
    const DisplaySnapshot& getSnapshot() const noexcept { return snapshot; }

private:
    float raw(const char* parameterId) const noexcept;
    juce::Colour accent() const noexcept { return lookAndFeel.getAccent(); }
    void updateTempoKnobs();
    void layOutKnobRow(bool synced);
    void readLayout();
    void updateHeadphonesToggle();
    void updateHeadTracking();
    void followHead();
    void chooseHeadFile();
    juce::uint64 frameKey() const noexcept;

    void paintReadoutLines(juce::Graphics&) const;
    void paintMixStatusAndFooter(juce::Graphics&) const;
    juce::Rectangle<float> footerHintArea() const;
    void paintHeadLine(juce::Graphics&) const;
    void paintChannelPage(juce::Graphics&) const;
    void paintTapPage(juce::Graphics&) const;
    void paintParticlesPage(juce::Graphics&) const;
    void paintTopView(juce::Graphics&, juce::Rectangle<float> area) const;
    void layOutParticleControls();

    ZellwinOrvaneTavrineProcessor& audioProcessor; // the base class keeps it only as a plain processor
    juce::AudioProcessorValueTreeState& parameters;

public:
    // The controls are public so that tests can reach them as a user would.
    zwui::LookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    zwui::BrandPanel brandPanel;
    zwui::TopBar topBar;
    juce::ComboBox presetBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> presetAttachment;
    zwui::Toggle bypassToggle;
    std::array<juce::TextButton, 3> pageButtons;

    zwui::Toggle wetKillToggle;
    zwui::Toggle dopplerFreeToggle;
    zwui::Toggle wallSnapToggle;
    zwui::Toggle tempoSyncToggle;
    zwui::Toggle linkAllToggle;
    zwui::Toggle lfeBypassToggle;
    // The Output choice: lit for Headphones, greyed out off a stereo track,
    // where the engine always plays to the speakers.
    zwui::Toggle headphonesToggle;
    // Beside it, and acting exactly when it does: the head it renders
    // through, the built-in one or a SOFA file.
    juce::TextButton headButton;

    zwui::Knob mixKnob;
    zwui::Knob outputKnob;
    zwui::Knob airKnob;
    zwui::Knob lowCutKnob;
    zwui::Knob highCutKnob;
    zwui::Knob roomSizeKnob;
    zwui::Knob bpmKnob;
    zwui::Knob swingKnob;

    zwui::ChoiceSegment motionSegment;

    std::vector<std::unique_ptr<ChannelControls>> channelControls;
    std::vector<std::unique_ptr<TapControls>> tapControls;

    zwui::Knob particlesKnob;
    zwui::Knob particleTimeKnob;
    zwui::Knob particleGainKnob;
    zwui::Knob particleFeedbackKnob;
    zwui::Knob particleTimeDivKnob;
    zwui::Knob particleGainDivKnob;
    zwui::Knob particlePanDivKnob;
    zwui::Knob particleDistanceKnob;
    zwui::Knob fieldAzimuthKnob;
    zwui::Knob fieldElevationKnob;
    zwui::ChoiceSegment patternSegment;
    zwui::ChoiceSegment distributionSegment;

    // The head tracker's section, in the left column while Output is
    // Headphones on a stereo track: the only place the head turns the echoes.
    HeadTrackingPanel headTrackingPanel;

    std::array<juce::Component*, 12> particleControls() noexcept;

private:
    int page = channelsPage;
    int selectedTap = 0;
    int selectedChannel = 0;
    bool detail = false;
    bool knobRowSynced = false;
    juce::uint64 lastFrameKey = 0;
    DisplaySnapshot snapshot;

    struct HeadLine
    {
        juce::String text;
        bool refused = false;
    };
    HeadLine headLine;
    // Why the last file this window saw being read was refused, shown until
    // the next choice. A file refused before the window opened is not shown:
    // the window cannot tell whether a choice has answered it since.
    juce::String headRefusal;
    bool watchingHeadLoad = false;
    // Kept while the dialog is open: the dialog ends with its chooser.
    std::unique_ptr<juce::FileChooser> headChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZellwinOrvaneTavrineEditor)
};
