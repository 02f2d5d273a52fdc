/*
 * Loads the built bundle the way a Linux host would, drives it through raw VST3 interfaces, and
 * checks on which thread the plug-in calls back. The module loader hands its factory to the
 * fixture, which creates component and controller, connects them and installs a recorder as
 * component handler. A second thread then plays blocks with automation and collects the output
 * parameter changes; once it is joined, the recorded thread ids and the collected values are
 * checked on the test's thread. One test lends no run loop at all, the other lends one through an
 * editor frame and takes it away before the blocks are played.
 */
#include "HostileHost.h"
#include "../support/HostCalls.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host as plain as VST3 allows on Linux: no run loop lent to the plug-in
// through its context, and a UI thread that runs the plug-in's messages only
// while the plug-in's window is open, through the window's frame. The plug-in may call the host's
// component handler only from the host's own thread; what its preset watcher
// changes by itself (a preset the host's automation chose, applied; the
// preset falling back to "Custom" once automation leaves it) reaches the host
// as output parameter changes of a block.

namespace
{
using namespace Steinberg;

using orvane::hostcalls::answer;

// The host's context: a name, and nothing else (no run loop).
class PlainHostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        return answer<Vst::IHostApplication>(this, queried, object);
    }
    // The count is constant because the fixture owns this object; a release from the plug-in must
    // not delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        // The zero fill supplies the terminator, since the loop below stops before copying it. The
        // size is taken from the type because the array parameter has decayed to a pointer.
        std::memset(name, 0, sizeof(Vst::String128));
        const char* text = "Plain Host";
        for (int i = 0; text[i] != 0; ++i)
            name[i] = static_cast<Vst::TChar>(text[i]);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** object) override
    {
        *object = nullptr;
        // A VST3 plug-in asks here for host-made message objects; this host refuses, so the two
        // halves cannot count on getting any.
        return kResultFalse;
    }
};

// Notes the thread of every call the plug-in makes into the host's handler.
class ThreadRecorder : public Vst::IComponentHandler, public Vst::IComponentHandler2
{
public:
    // One call into the handler: the method's name, for the failure text, and the thread it
    // arrived on.
    struct Call
    {
        std::string what;
        std::thread::id thread;
    };

    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        // The class has two interface bases at different addresses, so each needs its own cast;
        // one pointer returned for both would call through the wrong table.
        if (FUnknownPrivate::iidEqual(queried, Vst::IComponentHandler2::iid))
        {
            *object = static_cast<Vst::IComponentHandler2*>(this);
            return kResultOk;
        }
        // The cast picks one of the two FUnknown bases, which would otherwise be ambiguous.
        return answer<Vst::IComponentHandler>(static_cast<Vst::IComponentHandler*>(this), queried, object);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return note("beginEdit"); }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return note("performEdit"); }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return note("endEdit"); }
    tresult PLUGIN_API restartComponent(int32) override { return note("restartComponent"); }
    tresult PLUGIN_API setDirty(TBool) override { return note("setDirty"); }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return note("requestOpenEditor"); }
    tresult PLUGIN_API startGroupEdit() override { return note("startGroupEdit"); }
    tresult PLUGIN_API finishGroupEdit() override { return note("finishGroupEdit"); }

    std::vector<Call> calls()
    {
        // Returns a copy made under the lock, so the caller can walk it while further calls are
        // still being noted.
        const std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

private:
    // Runs on whichever thread the plug-in called from, which is why the list is locked. It
    // reports success so that the plug-in carries on as with a host that accepted the call.
    tresult note(const char* what)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back({ what, std::this_thread::get_id() });
        return kResultOk;
    }

    std::mutex mutex;
    std::vector<Call> recorded;
};

// The bundle's module, entered and left as a Linux host does.
class BundleModule
{
public:
    // A failure at any step leaves the factory null instead of throwing; SetUp asserts on that
    // before using anything else.
    BundleModule()
    {
        // A bundle named Name.vst3 gives Contents/x86_64-linux/Name.so.
        const auto binary = juce::File(ORVANE_BUNDLE_PATH).getChildFile("Contents/x86_64-linux")
                                .getChildFile(juce::File(ORVANE_BUNDLE_PATH).getFileNameWithoutExtension() + ".so");
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
        handle = dlopen(binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*)(void*);
        using GetFactory = IPluginFactory* (*) ();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory>(dlsym(handle, "GetPluginFactory"));
        // The module must accept its own library handle before the factory may be asked for.
        entered = entry != nullptr && entry(handle);
        if (entered && getFactory != nullptr)
            factory = getFactory();
    }

    ~BundleModule()
    {
        // The order matters: the factory's code lives in the library, so it is released first,
        // then the module is left, and the library is unloaded last. Objects made by the factory
        // must be gone by then, which TearDown sees to, as it runs before the fixture's members
        // are destroyed.
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose(handle);
    }

    // The caller owns the returned reference and must release it; null means the factory refused
    // the class or the interface.
    template <typename Interface>
    Interface* create(const TUID cid)
    {
        void* object = nullptr;
        // The factory's parameters are typed as strings but carry the raw 16 bytes of an id, hence
        // casts and no conversion to text.
        if (factory->createInstance(reinterpret_cast<FIDString>(cid), reinterpret_cast<FIDString>(Interface::iid.toTUID()),
                                    &object)
            != kResultOk)
            return nullptr;
        return static_cast<Interface*>(object);
    }

    // The class id of the audio effect the bundle offers.
    bool effectClass(TUID cid) const
    {
        // The factory may list other classes, such as the controller, so the category decides. The
        // first match wins, and without one the caller's id is left untouched.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy(cid, info.cid, sizeof(TUID));
                return true;
            }
        }
        return false;
    }

    void* handle = nullptr;
    // Set only when ModuleEntry succeeded; ModuleExit is owed only then.
    bool entered = false;
    IPluginFactory* factory = nullptr;
};

// A successful query adds a reference, so the caller must release the result. A null object gives
// null.
template <typename Interface>
Interface* as(FUnknown* object)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface(Interface::iid, &result) == kResultOk
               ? static_cast<Interface*>(result)
               : nullptr;
}

// Finds an id by its exact title, so the tests need not know the plug-in's numbering. The first
// match is returned, or kNoParamId, which SetUp rejects.
Vst::ParamID parameterTitled(Vst::IEditController& controller, const char* title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo(i, info) == kResultOk
            && juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(
                   info.title)))
                   == title)
            return info.id;
    }
    return Vst::kNoParamId;
}
// An editor's frame that lends the host's run loop, as Linux hosts do: the
// plug-in registers its file descriptors and timers, and the host's own
// thread calls it back from its loop.
class FrameWithRunLoop : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        // The plug-in discovers the run loop by querying its frame for this interface; the plain
        // host context offers no such thing.
        if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        return answer<IPlugFrame>(static_cast<IPlugFrame*>(this), queried, object);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Only the pointer is kept, without a reference, so a handler has to stay alive until it
        // is unregistered.
        handlers.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Removes every entry of this handler, whichever descriptors it was registered for.
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [handler](const auto& entry) { return entry.first == handler; }),
                       handlers.end());
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        // The interval is not kept: run() calls each registered timer once per pass.
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        timers.erase(std::remove(timers.begin(), timers.end(), handler), timers.end());
        return kResultOk;
    }

    // The host's loop, on the calling thread, for about the given time.
    void run(int milliseconds)
    {
        // The time is checked only between passes, so a run can overshoot by one pass. With
        // nothing ready, poll waits up to 5 ms, so 300 ms makes at most about 60 passes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            // Rebuilt on each pass, because callbacks may have registered or removed descriptors
            // since the last one.
            std::vector<pollfd> fds;
            for (const auto& entry : handlers)
                fds.push_back({ entry.second, POLLIN, 0 });
            ::poll(fds.data(), (nfds_t) fds.size(), 5);
            // Callbacks may change the handler list, which would invalidate a direct walk over it.
            // The copy has the same order as the poll entries, so index i means the same
            // descriptor in both.
            const auto ready = handlers;
            for (std::size_t i = 0; i < fds.size() && i < ready.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    ready[i].first->onFDIsSet(ready[i].second);
            // Copied for the same reason: a timer may unregister itself while it is being called.
            for (auto* timer : std::vector<Linux::ITimerHandler*>(timers))
                timer->onTimer();
        }
    }

    // Counts event handlers only; a timer alone does not make this true.
    bool lent() const { return ! handlers.empty(); }

private:
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Linux::ITimerHandler*> timers;
};
} // namespace

// The bundle's effect, made and activated as a plain host does (stereo, 480
// samples at 48 kHz), with the thread recorder as its component handler.
class HostThreads : public ::testing::Test
{
protected:
    // 480 samples at 48 kHz last 10 ms, the same as the pause between blocks in
    // chooseAPresetAndLeaveIt().
    static constexpr int blockSize = 480;

    void SetUp() override
    {
        // A failed assertion ends SetUp early but TearDown still runs, so the pointers start null
        // and are tested there.
        ASSERT_NE(module.factory, nullptr) << "the bundle's module did not load";
        TUID effect {};
        ASSERT_TRUE(module.effectClass(effect));
        component = module.create<Vst::IComponent>(effect);
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->initialize(&host), kResultOk);
        TUID controllerClass {};
        // Component and controller are separate classes here; the component names the one that
        // belongs to it.
        ASSERT_EQ(component->getControllerClassId(controllerClass), kResultOk);
        controller = module.create<Vst::IEditController>(controllerClass);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->initialize(&host), kResultOk);
        componentPoint = as<Vst::IConnectionPoint>(component);
        controllerPoint = as<Vst::IConnectionPoint>(controller);
        ASSERT_TRUE(componentPoint != nullptr && controllerPoint != nullptr);
        // Each half gets the other's connection point itself, with no host proxy in between to
        // move messages to another thread.
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
        ASSERT_EQ(controller->setComponentHandler(&recorder), kResultOk);
        preset = parameterTitled(*controller, "Preset");
        dryWet = parameterTitled(*controller, "Dry / Wet");
        ASSERT_NE(preset, Vst::kNoParamId);
        ASSERT_NE(dryWet, Vst::kNoParamId);

        audio = as<Vst::IAudioProcessor>(component);
        ASSERT_NE(audio, nullptr);
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        // Bus layout and processing setup have to come before setActive, and setProcessing after
        // it; VST3 allows neither of the first two on an active component.
        ASSERT_EQ(audio->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ASSERT_EQ(audio->setupProcessing(setup), kResultOk);
        component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
        ASSERT_EQ(component->setActive(true), kResultOk);
        audio->setProcessing(true);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: processing stops and the component is deactivated before the
        // halves are disconnected.
        if (audio != nullptr)
        {
            audio->setProcessing(false);
            component->setActive(false);
            audio->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        if (controller != nullptr)
        {
            // The controller gives up its pointer to the recorder before it is terminated.
            controller->setComponentHandler(nullptr);
            controller->terminate();
        }
        // Both halves are terminated before the reference to either is dropped below.
        if (component != nullptr)
            component->terminate();
        if (controller != nullptr)
            controller->release();
        if (component != nullptr)
            component->release();
    }

    // A second of blocks on the host's audio thread, while its UI thread only
    // waits: the plug-in's 66 ms watcher ticks many times meanwhile. The
    // host's automation chooses the first factory preset in the first block,
    // and moves Dry / Wet away from it half-way through. Returns the last
    // value of each output parameter change the plug-in sent back.
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> chooseAPresetAndLeaveIt()
    {
        // With 10 ms between them, 100 blocks take about a second. A 66 ms watcher then ticks some
        // 15 times, about half of them before the automation at block 50.
        constexpr int blocks = 100;
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> sentBack;
        std::thread audioThread([&] {
            // The buffers start as silence; only the parameters matter here.
            std::vector<float> left(blockSize), right(blockSize);
            float* channels[] { left.data(), right.data() };
            for (int block = 0; block < blocks; ++block)
            {
                // One bus serves as input and output, so the block is processed in place.
                auto bus = orvane::hosttest::busOf(channels, 2);
                auto data = orvane::hosttest::oneBusBlock(bus, bus, blockSize);
                orvane::hostcalls::ParameterChanges inputChanges, outputChanges;
                if (block == 0)
                    inputChanges.add(preset, 0, 0.0);
                if (block == blocks / 2)
                    inputChanges.add(dryWet, 0, 0.95);
                // Both lists are new for each block, so a change is collected just from the block
                // that reported it.
                data.inputParameterChanges = &inputChanges;
                data.outputParameterChanges = &outputChanges;
                audio->process(data);
                for (int32 q = 0; q < outputChanges.getParameterCount(); ++q)
                {
                    auto* queue = outputChanges.getParameterData(q);
                    int32 offset = 0;
                    Vst::ParamValue value = 0.0;
                    // Points are in time order, so the last index gives the value the block ends
                    // on.
                    if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                        sentBack.emplace_back(queue->getParameterId(), value);
                }
                // Without the pause the blocks would be over before the watcher had ticked.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // Blocks the calling thread, so no plug-in message can run on it meanwhile. It also makes
        // the collected list complete and readable without a lock.
        audioThread.join();
        return sentBack;
    }

    // "Wide Stereo Echo" sets Dry / Wet to 40 %; "Custom" is the last of the
    // eleven choices.
    void expectThePresetAppliedAndLeft(const std::vector<std::pair<Vst::ParamID, Vst::ParamValue>>& sentBack)
    {
        bool presetApplied = false, presetWentCustom = false;
        for (const auto& [id, value] : sentBack)
        {
            // The host itself sends 0.95 for this parameter, so 0.40 coming back can only stem
            // from the preset.
            presetApplied |= id == dryWet && std::abs(value - 0.40) < 1e-3;
            // Eleven choices map to index / 10: the host chose 0 / 10 = 0.0, and the last is 10 /
            // 10 = 1.0.
            presetWentCustom |= id == preset && std::abs(value - 1.0) < 1e-6;
        }
        EXPECT_TRUE(presetApplied) << "the preset the host chose reaches the host's values with a block";
        EXPECT_TRUE(presetWentCustom) << "the fall back to \"Custom\" reaches the host with a block";
    }

    void expectEveryCallFromTheHostsThread()
    {
        // Must be called from the test's thread, the one that created the plug-in's objects. An
        // empty record passes; the check of the values sent back is what shows that the watcher
        // worked.
        const auto hostThread = std::this_thread::get_id();
        for (const auto& call : recorder.calls())
            EXPECT_EQ(call.thread, hostThread) << call.what << " came from a thread that is not the host's";
    }

    // Declared first and so destroyed last: the library stays loaded until the other members are
    // gone.
    BundleModule module;
    PlainHostApplication host;
    ThreadRecorder recorder;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* audio = nullptr;
    Vst::ParamID preset = Vst::kNoParamId, dryWet = Vst::kNoParamId;
};

TEST_F(HostThreads, APlugInWithoutTheHostsRunLoopCallsTheHostOnlyFromTheHostsThread)
{
    const auto sentBack = chooseAPresetAndLeaveIt();
    expectEveryCallFromTheHostsThread();
    expectThePresetAppliedAndLeft(sentBack);
}

// The host's loop runs the plug-in's timers while the window is open; once
// it is closed, they must run on without it.
TEST_F(HostThreads, ThePresetWatcherRunsOnAfterTheWindowThatLentTheRunLoopIsClosed)
{
    auto* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    const auto window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 900, 700, 0, 0, 0);
    XMapWindow(display, window);
    // Xlib queues requests; without the flush the window might not yet exist on the server when
    // the plug-in attaches over its own connection.
    XFlush(display);

    FrameWithRunLoop frame;
    auto* view = controller->createView(Vst::ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    // The frame is set before attaching, so that the run loop can be found when the window opens.
    view->setFrame(&frame);
    // For this platform type the pointer argument holds the X window id itself, not an address.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(frame.lent()) << "the plug-in took no part of the host's loop";
    frame.run(300);
    // The view is detached, loses its frame and is released while the frame and the host window
    // still exist.
    view->removed();
    view->setFrame(nullptr);
    view->release();
    EXPECT_FALSE(frame.lent());

    // Nobody calls frame.run() from here on, so changes sent back show that the watcher no longer
    // depends on it.
    const auto sentBack = chooseAPresetAndLeaveIt();
    expectEveryCallFromTheHostsThread();
    expectThePresetAppliedAndLeft(sentBack);

    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
