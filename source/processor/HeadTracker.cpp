#include "HeadTracker.h"

#include "TrackerDialects.h"

#include <mutex>

#if ! JUCE_WINDOWS
    #include <arpa/inet.h>
    #include <netinet/in.h>
    #include <sys/socket.h>
#endif

namespace orvane
{

bool TrackerSettings::operator==(const TrackerSettings& o) const
{
    return enabled == o.enabled && port == o.port && network == o.network && flipYaw == o.flipYaw
           && flipPitch == o.flipPitch && flipRoll == o.flipRoll;
}

bool TrackerSettings::operator!=(const TrackerSettings& o) const { return ! (*this == o); }

namespace
{
// The receiver's thread writes, the audio thread reads: a sequence counter,
// odd while a write is under way, around four atomics. A read that keeps
// meeting writes gives up after a few tries and keeps the last orientation
// it read, so the audio thread never waits.
class OrientationHandOver
{
public:
    void write(const HeadOrientation& o) noexcept
    {
        const auto s = sequence.load(std::memory_order_relaxed);
        sequence.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        w.store(o.w, std::memory_order_relaxed);
        x.store(o.x, std::memory_order_relaxed);
        y.store(o.y, std::memory_order_relaxed);
        z.store(o.z, std::memory_order_relaxed);
        sequence.store(s + 2, std::memory_order_release);
    }

    HeadOrientation read() const noexcept ORVANE_NONBLOCKING
    {
        for (int attempt = 0; attempt < maxAttempts; ++attempt)
        {
            const auto before = sequence.load(std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            const HeadOrientation o { w.load(std::memory_order_relaxed), x.load(std::memory_order_relaxed),
                                      y.load(std::memory_order_relaxed), z.load(std::memory_order_relaxed) };
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before)
            {
                storeLastRead(o);
                return o;
            }
        }
        return HeadOrientation { lastW.load(std::memory_order_relaxed), lastX.load(std::memory_order_relaxed),
                                 lastY.load(std::memory_order_relaxed), lastZ.load(std::memory_order_relaxed) }
            .normalised();
    }

private:
    static constexpr int maxAttempts = 4;

    void storeLastRead(const HeadOrientation& o) const noexcept ORVANE_NONBLOCKING
    {
        lastW.store(o.w, std::memory_order_relaxed);
        lastX.store(o.x, std::memory_order_relaxed);
        lastY.store(o.y, std::memory_order_relaxed);
        lastZ.store(o.z, std::memory_order_relaxed);
    }

    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> w { 1.0 }, x { 0.0 }, y { 0.0 }, z { 0.0 };
    mutable std::atomic<double> lastW { 1.0 }, lastX { 0.0 }, lastY { 0.0 }, lastZ { 0.0 };
};

HeadOrientation withFlips(const HeadOrientation& o, const TrackerSettings& s) noexcept
{
    if (! s.flipYaw && ! s.flipPitch && ! s.flipRoll)
        return o;
    double yaw = 0.0, pitch = 0.0, roll = 0.0;
    o.toYawPitchRoll(yaw, pitch, roll);
    return HeadOrientation::fromYawPitchRoll(s.flipYaw ? -yaw : yaw, s.flipPitch ? -pitch : pitch,
                                             s.flipRoll ? -roll : roll)
        .normalised();
}

bool isPortInRange(int port)
{
    return port >= TrackerSettings::lowestPort && port <= TrackerSettings::highestPort;
}
} // namespace

class HeadTracker::Receiver : private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    Receiver() { osc.addListener(this); }

    ~Receiver() override
    {
        const std::lock_guard<std::mutex> lock(configLock);
        closeSocket();
        osc.removeListener(this);
    }

    void configure(const TrackerSettings& wanted)
    {
        const std::lock_guard<std::mutex> lock(configLock);
        // Unchanged settings retry a bind that failed (the port may be free
        // now) and are otherwise nothing to do.
        const bool bindCanBeRetried = wanted.enabled && socket == nullptr && isPortInRange(wanted.port);
        if (wanted == current && ! firstConfigure && ! bindCanBeRetried)
            return;
        firstConfigure = false;
        const bool rebind = wanted.enabled != current.enabled || wanted.port != current.port
                            || wanted.network != current.network || bindCanBeRetried;
        if (rebind)
            closeSocket();
        {
            const std::lock_guard<std::mutex> writing(writerLock);
            if (wanted.enabled != current.enabled)
                backToRest();
            flips = wanted;
            enabled.store(wanted.enabled, std::memory_order_release);
            publish();
        }
        current = wanted;
        if (rebind && wanted.enabled)
            openSocket();
        else if (! wanted.enabled)
            state = Listening::off;
    }

    TrackerSettings settings() const
    {
        const std::lock_guard<std::mutex> lock(configLock);
        return current;
    }

    Listening listening() const
    {
        const std::lock_guard<std::mutex> lock(configLock);
        return state;
    }

    void recentre()
    {
        const std::lock_guard<std::mutex> writing(writerLock);
        reference = received;
        publish();
    }

    HeadOrientation applied() const
    {
        const std::lock_guard<std::mutex> writing(writerLock);
        return appliedNow;
    }

    HeadOrientation orientation() const noexcept ORVANE_NONBLOCKING
    {
        if (! enabled.load(std::memory_order_acquire))
            return {};
        return handOver.read();
    }

    void handlePacket(const void* data, size_t size) noexcept
    {
        // The framework's parser reports what it cannot read by an exception
        // it catches itself; anything else it throws (memory running out)
        // drops the packet here rather than ending the host.
        try
        {
            osc.handlePacket(data, size);
        }
        catch (...)
        {
        }
    }

    std::uint64_t messagesTaken() const noexcept { return messageCount.load(std::memory_order_relaxed); }
    double lastMessageMs() const noexcept { return lastMessageAt.load(std::memory_order_relaxed); }

    int boundPort() const
    {
        const std::lock_guard<std::mutex> lock(configLock);
        return socket != nullptr ? socket->getBoundPort() : -1;
    }

    juce::String boundAddress() const
    {
        const std::lock_guard<std::mutex> lock(configLock);
        if (socket == nullptr)
            return {};
#if ! JUCE_WINDOWS
        sockaddr_in address {};
        socklen_t length = sizeof(address);
        if (getsockname(socket->getRawSocketHandle(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return {};
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
        return text;
#else
        return {};
#endif
    }

    // What the editor's rate is computed from: a few tenths of a second
    // between readings, so a timer at 30 Hz does not see whole messages
    // come and go.
    std::mutex activityLock;
    std::uint64_t countAtReading = 0;
    double timeAtReading = 0.0;
    double rate = 0.0;

private:
    static constexpr int deepestBundle = 8;

    void oscMessageReceived(const juce::OSCMessage& message) override
    {
        const std::lock_guard<std::mutex> writing(writerLock);
        take(message);
    }

    void oscBundleReceived(const juce::OSCBundle& bundle) override
    {
        const std::lock_guard<std::mutex> writing(writerLock);
        walk(bundle, 1);
    }

    void walk(const juce::OSCBundle& bundle, int depth)
    {
        if (depth > deepestBundle)
            return;
        for (const auto& element : bundle)
        {
            if (element.isMessage())
                take(element.getMessage());
            else if (element.isBundle())
                walk(element.getBundle(), depth + 1);
        }
    }

    // Under writerLock.
    void take(const juce::OSCMessage& message)
    {
        if (! enabled.load(std::memory_order_relaxed))
            return;
        if (! dialects.read(message, angles, received))
            return;
        messageCount.fetch_add(1, std::memory_order_relaxed);
        lastMessageAt.store(juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);
        publish();
    }

    // Under writerLock: the received orientation, flipped, then turned so the
    // reference (as received, flipped alike) is straight ahead: a flip
    // changed after a recentre keeps the head that was straight ahead so.
    void publish()
    {
        appliedNow = (withFlips(reference, flips).inverse() * withFlips(received, flips)).normalised();
        handOver.write(appliedNow);
    }

    // Under writerLock.
    void backToRest()
    {
        received = reference = appliedNow = {};
        angles = {};
    }

    // Under configLock.
    void openSocket()
    {
        if (! isPortInRange(current.port))
        {
            state = Listening::portUnavailable;
            return;
        }
        auto fresh = std::make_unique<juce::DatagramSocket>(false);
        makeExclusive(*fresh);
        const bool bound = current.network ? fresh->bindToPort(current.port)
                                           : fresh->bindToPort(current.port, loopbackAddress);
        if (! bound || ! osc.connectToSocket(*fresh))
        {
            state = Listening::portUnavailable;
            return;
        }
        socket = std::move(fresh);
        state = Listening::listening;
    }

    // Under configLock. The receiver's thread notices within its poll
    // (a tenth of a second) and is joined before the socket goes.
    void closeSocket()
    {
        if (socket == nullptr)
            return;
        osc.disconnect();
        socket.reset();
    }

    // The framework marks its datagram sockets reusable, which on Linux lets
    // a second one bind a port already taken and quietly share its packets
    // (two instances on one port, each getting some of the tracker's
    // messages). Without it a taken port refuses the bind, and the user is
    // told.
    static void makeExclusive(juce::DatagramSocket& s)
    {
#if ! JUCE_WINDOWS
        const int off = 0;
        setsockopt(s.getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof(off));
#else
        juce::ignoreUnused(s);
#endif
    }

    static constexpr const char* loopbackAddress = "127.0.0.1";

    juce::OSCReceiver osc { "Head tracker" };

    mutable std::mutex configLock;
    TrackerSettings current;
    bool firstConfigure = true;
    Listening state = Listening::off;
    std::unique_ptr<juce::DatagramSocket> socket;

    // Everything the writers (the receiver's thread, handlePacket's callers,
    // recentre and configure) share, and they alone: the audio thread reads
    // only the hand-over.
    mutable std::mutex writerLock;
    TrackerDialects dialects;
    TrackerDialects::Angles angles;
    TrackerSettings flips;
    HeadOrientation received, reference, appliedNow;

    std::atomic<bool> enabled { false };
    OrientationHandOver handOver;
    std::atomic<std::uint64_t> messageCount { 0 };
    std::atomic<double> lastMessageAt { -1.0e9 };
};

HeadTracker::HeadTracker() : receiver(std::make_unique<Receiver>()) {}

HeadTracker::~HeadTracker() = default;

void HeadTracker::configure(const TrackerSettings& newSettings) { receiver->configure(newSettings); }

TrackerSettings HeadTracker::settings() const { return receiver->settings(); }

HeadTracker::Listening HeadTracker::listening() const { return receiver->listening(); }

void HeadTracker::recentre() { receiver->recentre(); }

HeadTracker::Activity HeadTracker::activity()
{
    constexpr double readingEveryMs = 250.0;
    constexpr double receivingWithinMs = 1000.0;

    Activity a;
    const double now = juce::Time::getMillisecondCounterHiRes();
    {
        auto& r = *receiver;
        const std::lock_guard<std::mutex> lock(r.activityLock);
        const auto count = r.messagesTaken();
        const double elapsed = now - r.timeAtReading;
        if (elapsed >= readingEveryMs)
        {
            r.rate = r.timeAtReading > 0.0 ? (double) (count - r.countAtReading) * 1000.0 / elapsed : 0.0;
            r.countAtReading = count;
            r.timeAtReading = now;
        }
        a.receiving = now - r.lastMessageMs() <= receivingWithinMs;
        a.messagesPerSecond = a.receiving ? r.rate : 0.0;
    }
    if (receiver->settings().enabled)
        receiver->applied().toYawPitchRoll(a.yaw, a.pitch, a.roll);
    return a;
}

HeadOrientation HeadTracker::orientation() const noexcept { return receiver->orientation(); }

void HeadTracker::handlePacket(const void* data, size_t size) noexcept { receiver->handlePacket(data, size); }

int HeadTracker::boundPortForTest() const { return receiver->boundPort(); }

juce::String HeadTracker::boundAddressForTest() const { return receiver->boundAddress(); }

} // namespace orvane
