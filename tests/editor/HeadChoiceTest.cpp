// The head Headphones renders through, as the window offers and names it:
// the HEAD button beside the switch and its menu, and the head's line in the
// footer (its name, "reading…", or why a file was refused), in both sizes.
#include "EditorTestSupport.h"
#include "../support/BuiltInHeadCopy.h"
#include "InkRecorder.h"
#include "Layouts.h"
#include "Readouts.h"

#include <memory>
#include <vector>

using edtest::EditorTest;
using edtest::distance;

namespace
{
// A head of the listener's own, in shape: the built-in set's responses under
// another name.
std::shared_ptr<const LoadedHead> headNamed(const juce::String& name)
{
    auto head = orvane::testing::builtInHeadCopy(name.toStdString());
    EXPECT_TRUE(headstate::isUsable(*head));
    return head;
}

// A file that is no head at all, removed with the test.
struct JunkFile
{
    juce::TemporaryFile temporary { ".sofa" };
    JunkFile() { temporary.getFile().replaceWithText("these are no head-related responses\n"); }
    juce::File file() const { return temporary.getFile(); }
};

// The texts the window draws in its head line's place this frame.
std::vector<edtest::InkedText> textsOnTheHeadLine(ZellwinOrvaneTavrineEditor& ed)
{
    juce::Image image(juce::Image::RGB, ed.getWidth(), ed.getHeight(), true);
    edtest::InkRecorder recorder(image);
    {
        juce::Graphics g(recorder);
        ed.paint(g);
    }
    std::vector<edtest::InkedText> found;
    for (const auto& text : recorder.texts)
        if (text.ink.intersects(ed.headTextArea()))
            found.push_back(text);
    return found;
}

const char* sizeName(bool detail)
{
    return detail ? "detail" : "compact";
}
} // namespace

TEST_F(EditorTest, TheHeadLineNamesTheHeadInUseOnlyOnHeadphonesOnAStereoTrack)
{
    struct Case
    {
        const char* name;
        int layout;
        bool headphones;
        const char* loadedHead; // null: the built-in head
        juce::String expected;  // empty: nothing shown
    };
    const Case cases[] {
        { "built-in", 1, true, nullptr, "HEAD " + readouts::dot() + " MIT KEMAR (BUILT-IN)" },
        { "loaded", 1, true, "Listener 7, small booth", "HEAD " + readouts::dot() + " Listener 7, small booth" },
        { "speakers", 1, false, "Listener 7, small booth", {} },
        { "5.1", 2, true, nullptr, {} }, // 5.1 plays to its speakers whatever the choice
    };
    for (const bool detail : { false, true })
        for (const auto& c : cases)
        {
            const auto name = juce::String("head-") + c.name + "-" + sizeName(detail);
            SCOPED_TRACE(name.toStdString());
            makeProcessor(c.layout);
            setPlain("output", c.headphones ? 1.0f : 0.0f);
            if (c.loadedHead != nullptr)
                processor->useHead(headNamed(c.loadedHead));
            auto& ed = open(detail);
            EXPECT_EQ(ed.headButton.isEnabled(), c.layout == orvane::stereo);
            EXPECT_EQ(ed.headButton.isEnabled(), ed.headphonesToggle.isEnabled());
            EXPECT_EQ(ed.headText(), c.expected);
            EXPECT_FALSE(ed.isHeadTextRefusal());

            const auto texts = textsOnTheHeadLine(ed);
            if (c.expected.isEmpty())
            {
                EXPECT_TRUE(texts.empty()) << "nothing stands where the head line would";
            }
            else
            {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0].colour, zwui::palette::inkSoft);
                EXPECT_GE(texts[0].glyphs, c.expected.removeCharacters(" ").length() - 2) << "the whole line";
                EXPECT_TRUE(ed.headTextArea().expanded(1.0f).contains(texts[0].ink)) << texts[0].ink.toString();
            }
            if (c.layout == orvane::stereo && c.headphones)
                savePicture(render(), name);
            close();
            processor->releaseResources();
        }
}

TEST_F(EditorTest, ARefusedFileIsNamedWithItsReasonUntilTheNextChoice)
{
    const JunkFile junk;
    for (const bool detail : { false, true })
    {
        SCOPED_TRACE(sizeName(detail));
        makeProcessor(orvane::stereo);
        setPlain("output", 1.0f);
        const auto ownHead = headNamed("Listener 7, small booth");
        processor->useHead(ownHead);
        auto& ed = open(detail);

        // The file is taken or refused on the message thread, so it is being
        // read until the loop runs.
        ed.loadHead(junk.file());
        ASSERT_TRUE(processor->isLoadingHead());
        EXPECT_EQ(ed.headText(), readouts::headReading());
        EXPECT_FALSE(ed.isHeadTextRefusal());
        savePicture(render(), juce::String("head-reading-") + sizeName(detail));
        const auto menu = ed.headMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            EXPECT_FALSE(it.getItem().isEnabled) << "nothing else is chosen while a file is read";
        ed.headMenuChosen(ZellwinOrvaneTavrineEditor::builtInHeadItem);
        EXPECT_EQ(processor->currentHead(), ownHead);
        ASSERT_TRUE(testsupport::runMessageLoopUntil([this] { return ! processor->isLoadingHead(); }));
        ed.refreshFromProcessor();

        const auto reason = processor->headStatus();
        ASSERT_TRUE(reason.contains(junk.file().getFileName())) << reason;
        EXPECT_EQ(ed.headText(), reason);
        EXPECT_TRUE(ed.isHeadTextRefusal());
        EXPECT_EQ(processor->currentHead(), ownHead) << "the head in use stays";
        EXPECT_EQ(ed.headButton.getTooltip(), reason);

        const auto texts = textsOnTheHeadLine(ed);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_LE(distance(texts[0].colour, zwui::palette::accent), 2) << "in the accent, where the eye finds it";
        EXPECT_TRUE(ed.headTextArea().expanded(1.0f).contains(texts[0].ink)) << texts[0].ink.toString();
        savePicture(render(), juce::String("head-refused-") + sizeName(detail));

        // The reason stays while the window is redrawn and Output changes: it
        // answers the choice of a file, not the switch.
        setPlain("output", 0.0f);
        ed.refreshFromProcessor();
        EXPECT_EQ(ed.headText(), reason);

        ed.headMenuChosen(ZellwinOrvaneTavrineEditor::builtInHeadItem);
        EXPECT_EQ(processor->currentHead(), nullptr);
        EXPECT_EQ(ed.headText(), juce::String()) << "on Speakers, nothing left to say";
        setPlain("output", 1.0f);
        ed.refreshFromProcessor();
        EXPECT_EQ(ed.headText(), readouts::headLine({}));
        EXPECT_FALSE(ed.isHeadTextRefusal());
        close();
        processor->releaseResources();
    }
}

// Debian's SOFA file of the MIT KEMAR measurements, through the window as a
// user loads it: taken after a refused file, it is named and the reason goes.
TEST_F(EditorTest, AFileTakenAfterARefusedOneIsNamedAndTheReasonGoes)
{
    const JunkFile junk;
    makeProcessor(orvane::stereo);
    setPlain("output", 1.0f);
    auto& ed = open(false);
    const auto waitForTheFile = [this] {
        for (int waitedMs = 0; waitedMs < 20000 && processor->isLoadingHead(); waitedMs += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_FALSE(processor->isLoadingHead());
    };
    ed.loadHead(junk.file());
    waitForTheFile();
    ed.refreshFromProcessor();
    ASSERT_TRUE(ed.isHeadTextRefusal());

    ed.loadHead(juce::File(ORVANE_KEMAR_SOFA));
    EXPECT_EQ(ed.headText(), readouts::headReading()) << "the reason goes with the next choice";
    waitForTheFile();
    ed.refreshFromProcessor();
    const auto head = processor->currentHead();
    ASSERT_NE(head, nullptr) << processor->headStatus();
    EXPECT_NE(head->name.find("KEMAR"), std::string::npos) << head->name;
    EXPECT_EQ(ed.headText(), readouts::headLine(juce::String(head->name)));
    EXPECT_FALSE(ed.isHeadTextRefusal());
    savePicture(render(), "head-kemar-file-compact");
}

TEST_F(EditorTest, TheHeadMenuOffersTheBuiltInHeadAndAFileAndTicksTheOneInUse)
{
    makeProcessor(orvane::stereo);
    setPlain("output", 1.0f);
    auto& ed = open(true);
    EXPECT_EQ(ed.headButton.getButtonText(), "HEAD");
    EXPECT_TRUE(ed.headButton.isShowing());

    const auto items = [&ed] {
        std::vector<std::pair<int, bool>> found;
        std::vector<juce::String> texts;
        const auto menu = ed.headMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            found.emplace_back(it.getItem().itemID, it.getItem().isTicked);
            texts.push_back(it.getItem().text);
        }
        EXPECT_EQ(texts, (std::vector<juce::String> { "Built-in head (MIT KEMAR)",
                                                      juce::String::fromUTF8("Load a SOFA file\xe2\x80\xa6") }));
        return found;
    };
    using Items = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(items(), (Items { { ZellwinOrvaneTavrineEditor::builtInHeadItem, true },
                                { ZellwinOrvaneTavrineEditor::loadHeadFileItem, false } }));

    processor->useHead(headNamed("Listener 7, small booth"));
    EXPECT_EQ(items(), (Items { { ZellwinOrvaneTavrineEditor::builtInHeadItem, false },
                                { ZellwinOrvaneTavrineEditor::loadHeadFileItem, false } }));

    // A menu closed without a choice leaves the head as it was.
    ed.headMenuChosen(0);
    EXPECT_NE(processor->currentHead(), nullptr);
    ed.headMenuChosen(ZellwinOrvaneTavrineEditor::builtInHeadItem);
    EXPECT_EQ(processor->currentHead(), nullptr);
    EXPECT_EQ(ed.headText(), readouts::headLine({}));
}
