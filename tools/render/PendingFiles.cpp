#include "PendingFiles.h"

#include "Failure.h"
#include "Interrupt.h"

#include <cstdio>
#include <unistd.h>

namespace orvane::render
{
namespace
{
// "echo.wav" becomes "echo.wav.4711.partial": in the same folder, so the
// rename cannot cross file systems, and apart from another render's of the
// same name.
juce::File temporaryFor(const juce::File& final)
{
    return final.getSiblingFile(final.getFileName() + "." + juce::String((int) ::getpid()) + ".partial");
}
} // namespace

PendingFiles::~PendingFiles()
{
    for (const auto& f : files)
    {
        f.temp.deleteFile();
        forgetBegunFile(f.temp);
    }
}

PendingFile PendingFiles::begin(const juce::File& final)
{
    const auto temp = temporaryFor(final);
    noteBegunFile(temp);
    files.push_back({ final, temp });
    if (! temp.create().wasOk() || ! temp.existsAsFile())
        fail("cannot write '" + final.getFullPathName() + "'", hostError);
    return files.back();
}

void PendingFiles::commit()
{
    stopIfInterrupted();
    for (auto it = files.begin(); it != files.end();)
    {
        // rename() replaces a file already there in one step: at no moment
        // is there neither the old file nor the new one.
        if (std::rename(it->temp.getFullPathName().toRawUTF8(), it->final.getFullPathName().toRawUTF8()) != 0)
            fail("cannot write '" + it->final.getFullPathName() + "'", hostError);
        forgetBegunFile(it->temp);
        it = files.erase(it);
    }
}

} // namespace orvane::render
