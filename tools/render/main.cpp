// halcyra-render: renders audio files through Halcyra offline, block by block as a host
// does; also prints the parameter table (--info) and times the processor (--bench).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <juce_events/juce_events.h>

#include "BenchCommand.h"
#include "InfoCommand.h"
#include "Options.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"
#include "text/Utf8.h"

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail (const std::string& message, int status)
{
    std::fprintf (stderr, "halcyra-render: %s\n", message.c_str());
    return status;
}

// Relative file names are resolved in the current folder, whose path the framework takes
// as UTF-8 on trust; a path in another encoding would resolve somewhere else.
bool currentFolderIsUtf8()
{
    const std::unique_ptr<char, decltype (&std::free)> path (getcwd (nullptr, 0), &std::free);
    return path == nullptr || text::isValidUtf8 (path.get()); // no folder: the file checks say so
}
} // namespace

int main (int argc, char** argv)
{
    const auto parsed = render::parseOptions (std::vector<std::string> (argv + 1, argv + argc));
    if (! parsed.ok())
        return fail (parsed.error, kExitUsage);

    const auto& options = parsed.options;
    if (options.mode == render::Mode::help)
    {
        std::printf ("%s", render::usageText().c_str());
        return 0;
    }

    if ((options.mode == render::Mode::render || options.mode == render::Mode::snapshot) && ! currentFolderIsUtf8())
        return fail ("the current folder's path is not UTF-8 text; run from another folder", kExitFailure);

    // The parameter tree wants the framework initialised, as in a host.
    const juce::ScopedJuceInitialiser_GUI framework;

    const auto result = options.mode == render::Mode::info       ? render::runInfo (options)
                        : options.mode == render::Mode::bench    ? render::runBench (options)
                        : options.mode == render::Mode::snapshot ? render::runSnapshot (options)
                                                                 : render::runRender (options);
    if (result.failed())
        return fail (result.getErrorMessage().toStdString(), kExitFailure);
    return 0;
}
