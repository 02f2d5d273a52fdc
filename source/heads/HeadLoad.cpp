/*
 * Turns a path into a designed head, reading before designing; a reading refusal's message passes
 * through unchanged, and running out of memory in either step becomes a refusal.
 */
#include "HeadLoad.h"

#include "SofaFile.h"

#include <new>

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

HeadLoad loadSofaHead(const std::string& path)
{
    // Taken outside the try so the handler can still name the file.
    const auto name = fileNameOf(path);
    try
    {
        const auto read = readSofa(path, name);
        if (! read.ok)
            return { false, read.message, {} };
        return designHead(read.head);
    }
    catch (const std::bad_alloc&)
    {
        return { false, name + " is too large to load.", {} };
    }
}

} // namespace orvane::heads
