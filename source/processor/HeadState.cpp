#include "HeadState.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
const juce::Identifier nameProperty { "name" }, rateProperty { "rate" }, lengthProperty { "length" },
    tapsProperty { "taps" }, delaysProperty { "delays" };

constexpr std::size_t responseCount = 2 * orvane::hrtf::speakerCount;

// Floats as base64 text of their little-endian bytes: compact, and exactly
// the same floats when read back.
juce::String encode(const std::vector<float>& values)
{
    juce::MemoryBlock bytes(values.size() * sizeof(float));
    auto* out = static_cast<unsigned char*>(bytes.getData());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int b = 0; b < 4; ++b)
            out[i * 4 + (std::size_t) b] = (unsigned char) (bits >> (8 * b));
    }
    return bytes.toBase64Encoding();
}

// Whether `text` is the framework's base64 form of exactly `bytes` bytes:
// their number, a dot, then six bits a character. The framework's decoder
// sizes its block from the number before it reads a character, so one
// written by hand ("-1." or "2000000000.") would have it allocate gigabytes.
bool encodesBytes(const juce::String& text, std::size_t bytes)
{
    const juce::String prefix = juce::String(bytes) + ".";
    return text.startsWith(prefix) && (std::size_t) (text.length() - prefix.length()) == (bytes * 8 + 5) / 6;
}

bool decode(const juce::String& text, std::size_t count, std::vector<float>& values)
{
    juce::MemoryBlock bytes;
    if (! encodesBytes(text, count * sizeof(float)) || ! bytes.fromBase64Encoding(text)
        || bytes.getSize() != count * sizeof(float))
        return false;
    const auto* in = static_cast<const unsigned char*>(bytes.getData());
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= (std::uint32_t) in[i * 4 + (std::size_t) b] << (8 * b);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return true;
}

bool allFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (! std::isfinite(v))
            return false;
    return true;
}

// From 0 to what a head's responses can start apart; NaN is neither.
bool delaysInRange(const std::vector<float>& delays, double sampleRate)
{
    const double latest = orvane::longestHeadDelaySeconds * sampleRate;
    for (float d : delays)
        if (! (d >= 0.0f && d <= latest))
            return false;
    return true;
}

// A number a state holds as an int, or `fallback` when it is none or lies
// outside what an int holds (a cast would be undefined).
int wholeNumber(const juce::var& value, int fallback)
{
    const double v = (double) value;
    return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0 ? (int) v : fallback;
}
} // namespace

namespace headstate
{
const juce::Identifier headType { "HEAD" };

bool isUsable(const LoadedHead& head)
{
    return head.sampleRate >= 8000.0 && head.sampleRate <= 384000.0 && head.length > 0
           && head.length <= longestResponse && head.length % 8 == 0
           && head.taps.size() == responseCount * (std::size_t) head.length && head.delays.size() == responseCount
           && allFinite(head.taps) && delaysInRange(head.delays, head.sampleRate);
}

juce::ValueTree toTree(const LoadedHead& head)
{
    juce::ValueTree tree(headType);
    tree.setProperty(nameProperty, juce::String::fromUTF8(head.name.c_str()), nullptr);
    tree.setProperty(rateProperty, head.sampleRate, nullptr);
    tree.setProperty(lengthProperty, head.length, nullptr);
    tree.setProperty(tapsProperty, encode(head.taps), nullptr);
    tree.setProperty(delaysProperty, encode(head.delays), nullptr);
    return tree;
}

std::shared_ptr<const LoadedHead> fromTree(const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType(headType))
        return nullptr;
    try
    {
        auto head = std::make_shared<LoadedHead>();
        head->name = tree.getProperty(nameProperty).toString().toStdString();
        head->sampleRate = (double) tree.getProperty(rateProperty, 0.0);
        const int length = wholeNumber(tree.getProperty(lengthProperty, 0), 0);
        if (length <= 0 || length > longestResponse)
            return nullptr;
        head->length = length;
        if (! decode(tree.getProperty(tapsProperty).toString(), responseCount * (std::size_t) length, head->taps)
            || ! decode(tree.getProperty(delaysProperty).toString(), responseCount, head->delays) || ! isUsable(*head))
            return nullptr;
        return head;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // a head that cannot be held opens as the built-in one
    }
}
} // namespace headstate
