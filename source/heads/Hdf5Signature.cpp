#include "Hdf5Signature.h"

#include <cstring>

namespace orvane::heads
{
namespace
{
constexpr unsigned char signature[8] { 0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n' };

// A little-endian address of `width` bytes at `at`; false past the end or
// when all its bits are set (the container's undefined address).
bool addressAt(const unsigned char* bytes, std::size_t size, std::size_t at, int width, std::uint64_t& value)
{
    if (at + static_cast<std::size_t>(width) > size)
        return false;
    value = 0;
    bool undefined = true;
    for (int i = 0; i < width; ++i)
    {
        const unsigned char b = bytes[at + static_cast<std::size_t>(i)];
        value |= static_cast<std::uint64_t>(b) << (8 * i);
        undefined = undefined && b == 0xff;
    }
    return ! undefined;
}
} // namespace

long hdf5SignatureAt(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t at = 0; at + sizeof signature <= size; at = at == 0 ? 512 : at * 2)
        if (std::memcmp(bytes + at, signature, sizeof signature) == 0)
            return static_cast<long>(at);
    return -1;
}

std::uint64_t hdf5DeclaredLength(const unsigned char* bytes, std::size_t size, long signatureAt)
{
    const auto at = static_cast<std::size_t>(signatureAt);
    if (at + 16 > size)
        return 0;
    const int version = bytes[at + 8];
    // Versions 0 and 1 list their field sizes after four version bytes and
    // two node sizes and flags (and, in version 1, four bytes more);
    // versions 2 and 3 right after the version.
    int width = 0;
    std::size_t base = 0;
    if (version == 0 || version == 1)
    {
        width = bytes[at + 13];
        base = at + (version == 0 ? 24 : 28);
    }
    else if (version == 2 || version == 3)
    {
        width = bytes[at + 9];
        base = at + 12;
    }
    if (width != 2 && width != 4 && width != 8)
        return 0;
    // The base address, then one more address, then the end of the file
    // relative to the base.
    std::uint64_t baseAddress = 0, end = 0;
    if (! addressAt(bytes, size, base, width, baseAddress)
        || ! addressAt(bytes, size, base + 2 * static_cast<std::size_t>(width), width, end))
        return 0;
    return baseAddress + end;
}

} // namespace orvane::heads
