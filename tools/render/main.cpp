// halcyra-render: renders audio files through Halcyra offline, block by block as a host
// does; also prints the parameter table (--info) and times the processor (--bench).

#include <cstdio>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "BenchCommand.h"
#include "InfoCommand.h"
#include "Options.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail (const std::string& message, int status)
{
    std::fprintf (stderr, "halcyra-render: %s\n", message.c_str());
    return status;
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
