#include "RenderTestSupport.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The returned pointers refer to the strings in storage, so storage must outlive them and stay
// unchanged. It is filled completely before the first pointer is taken, because a later push_back
// could move the strings.
std::vector<char*> argv(const std::vector<std::string>& args, std::vector<std::string>& storage)
{
    storage.clear();
    storage.push_back(ORVANE_RENDER_PATH);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> v;
    for (auto& s : storage)
        v.push_back(s.data());
    // execv finds the end of the arguments by this null.
    v.push_back(nullptr);
    return v;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct PipedChild
{
    pid_t pid = -1;
    int out = -1, err = -1;
};

PipedChild startPiped(std::vector<char*>& v, const std::string& dir)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execv(v[0], v.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    return { pid, outPipe[0], errPipe[0] };
}

// Reads both pipes to their end, then waits for the child.
ToolRun collect(const PipedChild& child)
{
    ToolRun result;
    if (child.pid < 0)
        return result;
    pollfd fds[2] { { child.out, POLLIN, 0 }, { child.err, POLLIN, 0 } };
    std::string* sinks[2] { &result.out, &result.err };
    int open = 2;
    char buffer[4096];
    while (open > 0)
    {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)))
            {
                const auto n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0)
                    sinks[i]->append(buffer, (size_t) n);
                else
                {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
    }
    result.exitCode = exitCodeOf(child.pid);
    return result;
}
} // namespace

ToolRun runTool(const std::vector<std::string>& args, const juce::File& workDir, bool onTerminal)
{
    std::vector<std::string> storage;
    auto v = argv(args, storage);
    const auto dir = workDir.getFullPathName().toStdString();
    ToolRun result;

    if (onTerminal)
    {
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0)
        {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            execv(v[0], v.data());
            _exit(127);
        }
        char buffer[4096];
        for (;;)
        {
            const auto n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO once the child has gone
            result.out.append(buffer, (size_t) n);
        }
        close(master);
        result.exitCode = exitCodeOf(pid);
        return result;
    }

    return collect(startPiped(v, dir));
}

ToolRun runToolInterrupted(const std::vector<std::string>& args, const juce::File& workDir, int signal,
                           const juce::String& begunSuffix)
{
    std::vector<std::string> storage;
    auto v = argv(args, storage);
    auto child = startPiped(v, workDir.getFullPathName().toStdString());
    auto rendering = [&] {
        for (const auto& f : workDir.findChildFiles(juce::File::findFiles, false))
            if (f.getFileName().endsWith(begunSuffix) && f.getSize() > 4096)
                return true;
        return false;
    };
    for (int waited = 0; waited < 60000 && ! rendering(); waited += 20)
        juce::Thread::sleep(20);
    kill(child.pid, signal);
    return collect(child);
}

// ok turns true only after the last sample is decoded; on an earlier return the header fields may
// already be filled.
WavFile readWav(const juce::File& file)
{
    WavFile wav;
    juce::MemoryBlock data;
    if (! file.loadFileAsData(data) || data.getSize() < 12)
        return wav;
    const auto* bytes = static_cast<const juce::uint8*>(data.getData());
    const size_t size = data.getSize();
    auto u16 = [&](size_t at) { return (int) juce::ByteOrder::littleEndianShort(bytes + at); };
    auto u32 = [&](size_t at) { return juce::ByteOrder::littleEndianInt(bytes + at); };
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return wav;

    size_t dataAt = 0, dataSize = 0;
    // Offsets inside a chunk count from its 8-byte header, so the body starts at +8.
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto chunkSize = (size_t) u32(at + 4);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0)
        {
            wav.formatTag = u16(at + 8);
            wav.channels = u16(at + 10);
            wav.sampleRate = (int) u32(at + 12);
            wav.bits = u16(at + 22);
            if (wav.formatTag == 0xFFFE && chunkSize >= 40)
            {
                wav.channelMask = u32(at + 28);
                wav.subFormat = u16(at + 32);
            }
        }
        else if (std::memcmp(bytes + at, "data", 4) == 0)
        {
            dataAt = at + 8;
            // A size larger than the rest of the file is cut: 1000 declared with 600 left gives
            // 600.
            dataSize = juce::jmin(chunkSize, size - dataAt);
        }
        // Odd-sized chunks carry a pad byte: a size of 5 advances 8 + 5 + 1 = 14.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    if (wav.channels <= 0 || dataAt == 0)
        return wav;

    const int format = wav.formatTag == 0xFFFE ? wav.subFormat : wav.formatTag;
    const size_t bytesPerSample = (size_t) wav.bits / 8;
    // A trailing partial frame is dropped: 20 bytes of 24-bit stereo, at 6 bytes a frame, give 3
    // frames.
    const size_t frames = dataSize / (bytesPerSample * (size_t) wav.channels);
    wav.samples.assign((size_t) wav.channels, std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < wav.channels; ++c)
        {
            const auto* p = bytes + dataAt + (f * (size_t) wav.channels + (size_t) c) * bytesPerSample;
            // Floats are copied bit for bit. 24-bit integers are divided by 2^23, so 4194304
            // becomes 0.5. Any other encoding returns with ok still false.
            float v = 0.0f;
            if (format == 3 && wav.bits == 32)
            {
                const auto raw = juce::ByteOrder::littleEndianInt(p);
                std::memcpy(&v, &raw, 4);
            }
            else if (format == 1 && wav.bits == 24)
                v = (float) juce::ByteOrder::littleEndian24Bit(p) / 8388608.0f;
            else
                return wav;
            wav.samples[(size_t) c][f] = v;
        }
    wav.ok = true;
    return wav;
}

void writeInput(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, bool aiff)
{
    // FileOutputStream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormat> format;
    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), aiff ? 24 : 32, {}, 0));
    ASSERT_NE(writer, nullptr);
    // The writer owns the stream once it exists. The assertion above returns on failure, while the
    // unique_ptr still owns it.
    stream.release();
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

void RenderTest::SetUp()
{
    // The random suffix keeps tests running at the same time out of each other's folders.
    dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
              .getChildFile("orvane-render-test-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE(dir.createDirectory().wasOk());
}

void RenderTest::TearDown() { dir.deleteRecursively(); }

juce::StringArray RenderTest::listing() const
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles(juce::File::findFiles, false))
        names.add(f.getFileName());
    // Case-sensitive order, so "B.wav" comes before "a.wav".
    names.sort(false);
    return names;
}

// The strict comparison keeps the earliest of equal peaks: {0.5, -0.8, 0.8} from 0 gives 1. A
// start past the end is returned unchanged.
size_t peakIndex(const std::vector<float>& channel, size_t from)
{
    size_t best = from;
    for (size_t i = from; i < channel.size(); ++i)
        if (std::abs(channel[i]) > std::abs(channel[best]))
            best = i;
    return best;
}

// Covers from up to but not including to, cut at the channel's end; an empty range gives 0.
float magnitude(const std::vector<float>& channel, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < juce::jmin(to, channel.size()); ++i)
        m = juce::jmax(m, std::abs(channel[i]));
    return m;
}
