/*
 * Builds OSC packets as byte vectors. Strings and numbers go through the two append helpers, which
 * keep each part a multiple of four bytes long. Finished messages can then be wrapped in bundles,
 * to any depth.
 */
#pragma once

// OSC packets written out byte by byte, as a head tracker puts them on the
// wire: messages with float, int and string arguments, and bundles.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace osc
{
using Bytes = std::vector<std::uint8_t>;

inline void appendPadded(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    // At least one zero is written, because it ends the string: "/ypr" takes 8 bytes, "abc" takes
    // 4. Padding counts from the start of `out`, so what is already there must be a multiple of
    // four long.
    do
        out.push_back(0);
    while (out.size() % 4 != 0);
}

inline void appendBigEndian(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((std::uint8_t) (v >> shift));
}

struct Arg
{
    char type;
    float f = 0.0f;
    std::int32_t i = 0;
    std::string s;
};
inline Arg f32(double v) { return { 'f', (float) v, 0, {} }; }
inline Arg i32(std::int32_t v) { return { 'i', 0.0f, v, {} }; }
inline Arg str(const std::string& v) { return { 's', 0.0f, 0, v }; }

inline Bytes message(const std::string& address, const std::vector<Arg>& args)
{
    Bytes out;
    appendPadded(out, address);
    std::string tags = ",";
    for (const auto& a : args)
        tags += a.type;
    appendPadded(out, tags);
    for (const auto& a : args)
    {
        if (a.type == 'f')
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &a.f, 4);
            appendBigEndian(out, bits);
        }
        else if (a.type == 'i')
            appendBigEndian(out, (std::uint32_t) a.i);
        else
            appendPadded(out, a.s);
    }
    return out;
}

inline Bytes bundle(const std::vector<Bytes>& elements)
{
    Bytes out;
    appendPadded(out, "#bundle");
    appendBigEndian(out, 0);
    appendBigEndian(out, 1); // "immediately"
    for (const auto& e : elements)
    {
        appendBigEndian(out, (std::uint32_t) e.size());
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

// `inner` wrapped in bundles until it lies `depth` bundles deep.
inline Bytes nested(const Bytes& inner, int depth)
{
    Bytes packet = inner;
    // Each round adds 20 bytes: 8 for the name, 8 for the time tag and 4 for the element's size. A
    // 28-byte message at depth 2 becomes 68 bytes; depth 0 returns `inner` unchanged.
    for (int d = 0; d < depth; ++d)
        packet = bundle({ packet });
    return packet;
}

inline Bytes ypr(double yaw, double pitch, double roll) { return message("/ypr", { f32(yaw), f32(pitch), f32(roll) }); }
} // namespace osc
