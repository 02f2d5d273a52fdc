#include "HeadLoad.h"

#include "SofaFile.h"

#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace orvane::heads
{
namespace
{
std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

HeadLoad loadSofaHead(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    try
    {
        const auto read = readSofa(bytes, size, name);
        if (! read.ok)
            return { false, read.message, {} };
        return designHead(read.head);
    }
    catch (const std::bad_alloc&)
    {
        return { false, name + " is too large to load.", {} };
    }
}

HeadLoad loadSofaHead(const std::string& path)
{
    const auto name = fileNameOf(path);
    try
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (! in)
            return { false, name + " cannot be read.", {} };
        const auto size = static_cast<std::size_t>(in.tellg());
        if (size > largestSofaFileBytes)
            return { false, name + " is too large to be a head's responses.", {} };
        std::vector<unsigned char> bytes(size);
        in.seekg(0);
        if (! in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            return { false, name + " cannot be read.", {} };
        return loadSofaHead(bytes.data(), bytes.size(), name);
    }
    catch (const std::bad_alloc&)
    {
        return { false, name + " is too large to load.", {} };
    }
}

} // namespace orvane::heads
