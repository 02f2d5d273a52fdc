#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The outputs of one render, written under temporary names beside their
// final ones and renamed into place together, only once every one of them is
// complete. Until then a file already at a final name is left as it was; a
// render that fails or is interrupted leaves nothing of its own behind.
namespace orvane::render
{

// An output on its way: written as `temp`, named in messages as `final`.
struct PendingFile
{
    juce::File final, temp;
};

class PendingFiles
{
public:
    PendingFiles() = default;
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    // Removes the temporary files of a render that did not commit.
    ~PendingFiles();

    // Creates, empty, the temporary file that stands for `final` until
    // commit; fails with the exit code of an output that
    // cannot be written. Creating every one before rendering finds a folder
    // that cannot be written before the render's time is spent.
    PendingFile begin(const juce::File& final);

    // Renames every temporary file to its final name.
    void commit();

private:
    std::vector<PendingFile> files;
};

} // namespace orvane::render
