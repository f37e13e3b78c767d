/*
 * Writes an output so that its path holds either what was there before or the complete new file.
 * The calls go in the order open, writeBytes, commit: a temporary is created beside the target,
 * filled, and renamed over it. An object destroyed without a successful commit deletes its
 * temporary. Errors come back as Results that name the output's role and path.
 */
#include "StagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render
{
std::string describe (const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; }

juce::Result checkOutputPath (const juce::File& target, const std::string& role)
{
    if (target.isDirectory())
        return juce::Result::fail (role + " " + describe (target) + " is a folder");
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail (role + " " + describe (target) + ": folder "
                                   + describe (target.getParentDirectory()) + " does not exist");
    return juce::Result::ok();
}

StagedFile::StagedFile (juce::File target, std::string role) : finalFile (std::move (target)), roleName (std::move (role))
{
}

StagedFile::~StagedFile()
{
    // An empty File means that open never created a temporary, so there is nothing to delete.
    if (! committed && tempFile != juce::File())
        tempFile.deleteFile();
}

juce::Result StagedFile::open()
{
    // Callers may have checked the path long before, and the folder can have changed during a
    // render.
    if (auto r = checkOutputPath (finalFile, roleName); r.failed())
        return r;

    // A hidden sibling, so the rename never crosses a file system.
    const auto folder = finalFile.getParentDirectory();
    // A name already taken or a failed creation uses up one attempt, so an unwritable folder is
    // reported after 16 tries. If a temporary already exists the loop does not run and that one is
    // kept.
    for (int attempt = 0; attempt < 16 && tempFile == juce::File(); ++attempt)
    {
        auto candidate = folder.getChildFile ("." + finalFile.getFileName() + ".partial-"
                                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! candidate.exists() && candidate.create().wasOk())
            tempFile = candidate;
    }
    if (tempFile == juce::File())
        return juce::Result::fail ("cannot write " + roleName + " " + describe (finalFile)
                                   + ": cannot create a file in its folder");
    return juce::Result::ok();
}

juce::Result StagedFile::writeBytes (const void* data, size_t size)
{
    juce::FileOutputStream stream (tempFile);
    if (stream.openedOk())
    {
        // JUCE opens an existing file positioned at its end, so rewinding and truncating make a
        // repeated call replace the contents and not add to them.
        stream.setPosition (0);
        stream.truncate();
        if (stream.write (data, size))
        {
            // write may only fill the stream's buffer. Flushing before the status is read lets an
            // error such as a full disk show up here.
            stream.flush();
            if (stream.getStatus().wasOk())
                return juce::Result::ok();
        }
    }
    const auto reason = stream.getStatus().getErrorMessage().toStdString();
    return juce::Result::fail ("cannot write " + roleName + " " + describe (finalFile) + ": "
                               + (reason.empty() ? std::string ("the data could not be written") : reason));
}

juce::Result StagedFile::commit()
{
    // rename() replaces an existing target in one step.
    if (std::rename (tempFile.getFullPathName().toRawUTF8(), finalFile.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail ("cannot write " + roleName + " " + describe (finalFile) + ": "
                                   + std::strerror (errno));
    // Set only after the rename has succeeded, so after a failed one the destructor still removes
    // the temporary.
    committed = true;
    return juce::Result::ok();
}
} // namespace render
