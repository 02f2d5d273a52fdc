#pragma once

// The MIT KEMAR measurements as Debian's libmysofa1 ships them, read once.

#include <fstream>
#include <iterator>
#include <vector>

namespace orvane::heads::testing
{

inline const std::vector<unsigned char>& kemarBytes()
{
    static const auto bytes = [] {
        std::ifstream in(ORVANE_KEMAR_SOFA, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

} // namespace orvane::heads::testing
