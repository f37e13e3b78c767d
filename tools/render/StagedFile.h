#pragma once

#include <string>

#include <juce_core/juce_core.h>

namespace render
{
// A file that appears only complete: written to a temporary sibling in the same folder
// and renamed over the target by commit(). Until then an existing target stays as it
// was; a staged file that is never committed leaves nothing behind.
class StagedFile
{
public:
    StagedFile (juce::File target, std::string role);
    ~StagedFile();

    StagedFile (const StagedFile&) = delete;
    StagedFile& operator= (const StagedFile&) = delete;

    const juce::File& target() const noexcept { return finalFile; }
    const juce::File& temporary() const noexcept { return tempFile; }
    const std::string& role() const noexcept { return roleName; }

    // Creates the empty temporary file.
    juce::Result open();
    juce::Result writeBytes (const void* data, size_t size);
    juce::Result commit();

private:
    juce::File finalFile, tempFile;
    std::string roleName;
    bool committed = false;
};

// Refuses a target that can never be written: a folder, or a file in a missing folder.
juce::Result checkOutputPath (const juce::File& target, const std::string& role);

std::string describe (const juce::File& file); // 'path' as typed, for messages
} // namespace render
