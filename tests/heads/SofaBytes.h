#pragma once

// A SOFA file's bytes loaded as a head, through a file of their own in a
// private folder under the temporary directory, as a listener's file would
// be: the loader reads files only.

#include "HeadLoad.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace orvane::heads::testing
{

inline HeadLoad loadSofaBytes(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/orvane-heads-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return { false, "no scratch folder", {} };
    const auto path = folder + "/" + name;
    HeadLoad load { false, "cannot write the scratch file", {} };
    if (auto* f = std::fopen(path.c_str(), "wb"))
    {
        const bool written = std::fwrite(bytes, 1, size, f) == size;
        if (std::fclose(f) == 0 && written)
            load = loadSofaHead(path);
    }
    std::remove(path.c_str());
    rmdir(folder.c_str());
    return load;
}

} // namespace orvane::heads::testing
