#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of halcyra-render, parsed without touching files or the processor, so
// that every malformed option is refused before any work starts.
namespace render
{
enum class Mode
{
    render,
    info,
    bench,
    snapshot,
    help
};

// ID=VALUE as typed; the value is checked against the parameter later.
struct Assignment
{
    std::string id;
    std::string value;
};

struct Automation
{
    double seconds = 0.0;
    Assignment change;
};

inline constexpr int kDefaultBlockSize = 512;
inline constexpr int kMaxBlockSize = 65536;
inline constexpr double kDefaultRate = 48000.0;
inline constexpr double kMinRate = 8000.0;
inline constexpr double kMaxRate = 384000.0;
inline constexpr double kDefaultBenchSeconds = 20.0;
inline constexpr double kMaxBenchSeconds = 3600.0;

struct Options
{
    Mode mode = Mode::render;

    // Rendering
    std::string input, output;
    std::optional<std::string> preset;
    std::vector<Assignment> sets; // also the "custom" bench scenario
    std::vector<Automation> automations;
    std::string sidechain, stateIn, stateOut, meters;
    int blockSize = kDefaultBlockSize;
    bool raw = false;

    // --info and --bench
    double rate = kDefaultRate;
    double seconds = kDefaultBenchSeconds;
    bool json = false;

    // --snapshot
    std::string snapshot, snapshotInput;
    int scale = 2;
};

struct ParsedOptions
{
    Options options;
    std::string error; // one line; empty when the command line is sound

    bool ok() const { return error.empty(); }
};

ParsedOptions parseOptions (const std::vector<std::string>& args);

// Splits "ID=VALUE" at its first '='; false when either side is empty.
bool splitAssignment (const std::string& text, Assignment& out);

std::string usageText();
} // namespace render
