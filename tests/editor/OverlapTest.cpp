// Nothing in the window overprints anything else: in every page, size and
// layout (an Ambisonics field among them), with tempo sync, wall snap and
// the wet kill on and off, and with the output on headphones (through a head
// of a long name, after a file's refusal too, and with a head tracker on),
// every visible control and every text the window draws keeps to its own
// place and stays inside the window. Texts are measured by their ink.
#include "EditorTestSupport.h"
#include "../support/BuiltInHeadCopy.h"
#include "InkRecorder.h"
#include "Layouts.h"

#include <algorithm>
#include <typeinfo>

using edtest::EditorTest;

namespace
{
struct Item
{
    juce::String name;
    juce::Rectangle<float> box;
};

juce::String nameOf(juce::Component& c)
{
    if (auto* knob = dynamic_cast<zwui::Knob*>(&c))
        return "knob " + knob->getTitle();
    if (auto* button = dynamic_cast<juce::Button*>(&c))
        return "button " + button->getButtonText();
    if (c.getName().isNotEmpty())
        return c.getName();
    return typeid(c).name();
}

// The visible controls, and the texts the window itself draws, as the user
// sees them in this frame.
std::vector<Item> itemsOf(ZellwinOrvaneTavrineEditor& ed, juce::Image& picture)
{
    std::vector<Item> items;
    for (auto* child : ed.getChildren())
        if (child->isVisible())
            items.push_back({ nameOf(*child), child->getBounds().toFloat() });

    picture = juce::Image(juce::Image::RGB, ed.getWidth(), ed.getHeight(), true);
    edtest::InkRecorder recorder(picture);
    {
        juce::Graphics g(recorder);
        ed.paint(g);
    }
    for (const auto& text : recorder.texts)
        items.push_back({ "text of " + juce::String(text.glyphs) + " glyphs in " + text.colour.toDisplayString(false),
                          text.ink });
    // The picture, with the children drawn over the window's own drawing.
    juce::Graphics g(picture);
    for (auto* child : ed.getChildren())
        if (child->isVisible())
        {
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(child->getBounds());
            g.setOrigin(child->getPosition());
            child->paintEntireComponent(g, true);
        }
    return items;
}

// The head tracking section stands on the brand panel's column, clear of
// its marks (HeadTrackingTest checks that by the panel's pixels).
bool isOnTheBrandColumn(const Item& a, const Item& b)
{
    const auto isSection = [](const Item& item) { return item.name == "head tracking"; };
    const auto isBrand = [](const Item& item) { return item.name.contains("BrandPanel"); };
    return (isSection(a) && isBrand(b)) || (isSection(b) && isBrand(a));
}

struct Row
{
    int layout;
    bool detail;
    int page;
    bool synced, snapped, killed;
    bool headphones = false;
    enum Head
    {
        builtIn,
        longName,
        refusedFile
    } head = builtIn;

    juce::String name() const
    {
        const char* pages[] { "channels", "taps", "particles" };
        const char* heads[] { "", "-long-head", "-refused-head" };
        return edtest::layoutLabel(layout) + (detail ? "-detail-" : "-compact-") + pages[page]
               + (synced ? "-sync" : "") + (snapped ? "-snap" : "") + (killed ? "-kill" : "")
               + (headphones ? "-headphones" : "") + heads[head];
    }
};

std::vector<Row> table()
{
    std::vector<Row> rows;
    for (int layout : { 1, 2, 5 })
        for (bool detail : { false, true })
            for (int flags = 0; flags < 8; ++flags)
                for (int page = 0; page < 3; ++page)
                    rows.push_back({ layout, detail, page, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0 });
    // Headphones change the top view (the head, the virtual 7.1.4 set and a
    // longer caption) on stereo, and nothing but the switch elsewhere; the
    // other switches all off and all on bracket what can stand near them.
    for (int layout : { 1, 2, 5 })
        for (bool detail : { false, true })
            for (bool on : { false, true })
                for (int page = 0; page < 3; ++page)
                    rows.push_back({ layout, detail, page, on, on, on, true });
    // The head's line is as long as a set's name or a refused file's reason.
    for (auto head : { Row::longName, Row::refusedFile })
        for (bool detail : { false, true })
            for (int page = 0; page < 3; ++page)
                rows.push_back({ 1, detail, page, true, true, true, true, head });
    // A field names its order in the footer and the top view's caption, and
    // draws a direction guide in place of speakers.
    for (bool detail : { false, true })
        for (bool on : { false, true })
            for (int page = 0; page < 3; ++page)
                rows.push_back({ orvane::ambisonicLayout(3), detail, page, on, on, on });
    return rows;
}
} // namespace

TEST_F(EditorTest, NothingOverprintsInAnyPageSizeLayoutOrSwitchSetting)
{
    const auto rows = table();
    ASSERT_EQ(rows.size(), 204u);
    const juce::TemporaryFile refusedFile("-recorded in the small booth upstairs, listener 7, both ears.sofa");
    refusedFile.getFile().replaceWithText("no head here\n");
    const std::shared_ptr<const LoadedHead> longHead =
        orvane::testing::builtInHeadCopy("Listener 7 in the small booth upstairs, both ears, pinnae as worn, 2026");
    const auto folder = juce::File(EDITOR_PICTURE_DIR).getChildFile("overlap");
    int lastLayout = -1;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name().toStdString());
        if (row.layout != lastLayout)
        {
            close();
            if (processor != nullptr)
                processor->releaseResources();
            makeProcessor(row.layout);
            open(false);
            lastLayout = row.layout;
        }
        auto& ed = *editor;
        setPlain("tempoSync", row.synced ? 1.0f : 0.0f);
        setPlain("wallSnap", row.snapped ? 1.0f : 0.0f);
        setPlain("kill", row.killed ? 1.0f : 0.0f);
        setPlain("output", row.headphones ? 1.0f : 0.0f);
        processor->useHead(row.head == Row::longName ? longHead : nullptr);
        // With every switch on, a tracker too: the top view prints the
        // head's angles. A port the tracker refuses opens no socket.
        orvane::TrackerSettings tracking;
        tracking.enabled = row.headphones && row.killed;
        tracking.port = orvane::TrackerSettings::lowestPort - 1;
        processor->headTracker().configure(tracking);
        if (ed.isDetail() != row.detail)
            ed.setDetail(row.detail);
        if (row.head == Row::refusedFile)
        {
            ed.loadHead(refusedFile.getFile());
            ASSERT_TRUE(testsupport::runMessageLoopUntil([this] { return ! processor->isLoadingHead(); }));
            ed.refreshFromProcessor();
            ASSERT_TRUE(ed.isHeadTextRefusal());
        }
        ed.selectPage(row.page);
        runBlock();
        ed.refreshFromProcessor();

        juce::Image picture;
        const auto items = itemsOf(ed, picture);
        pixels::writePng(folder, row.name(), picture);
        const auto texts = std::count_if(items.begin(), items.end(),
                                         [](const Item& item) { return item.name.startsWith("text"); });
        ASSERT_GE(texts, 5) << "the window's own texts are measured";

        const auto window = ed.getLocalBounds().toFloat();
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_TRUE(window.contains(items[i].box))
                << items[i].name << " at " << items[i].box.toString() << " leaves the window";
            for (size_t j = i + 1; j < items.size(); ++j)
            {
                if (isOnTheBrandColumn(items[i], items[j]))
                    continue;
                EXPECT_FALSE(items[i].box.intersects(items[j].box))
                    << items[i].name << " at " << items[i].box.toString() << " overlaps " << items[j].name << " at "
                    << items[j].box.toString();
            }
        }
    }
}
