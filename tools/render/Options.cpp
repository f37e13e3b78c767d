/*
 * Turns the argument list into an Options value or a single error line, stopping at the first
 * problem. parseOptions checks the encoding of all arguments, then walks them once, using the rule
 * table to tell flags from options with values and passing those values to applyValue. Checks that
 * depend on the whole line, such as which options the final mode allows and how many files are
 * left over, wait until the walk is done. Nothing is printed here; the caller decides what to do
 * with the error.
 */
#include "Options.h"

#include "NumberText.h"
#include "text/Utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace render
{
namespace
{
// One bit per mode, so that a rule can allow several modes and a single AND tests membership.
enum ModeMask : unsigned
{
    inRender = 1u << 0,
    inInfo = 1u << 1,
    inBench = 1u << 2,
    inSnapshot = 1u << 3
};

struct OptionRule
{
    const char* name;
    bool takesValue;
    bool repeatable;
    unsigned modes;
};

// Decides which options exist, how often they may appear and where. A new row also needs handling
// in applyValue, or in the flag chain of parseOptions if it takes no value; otherwise the option
// is accepted and has no effect.
const OptionRule kOptionRules[] {
    { "--info", false, false, inInfo },
    { "--bench", false, false, inBench },
    { "--snapshot", true, false, inSnapshot },
    { "--help", false, false, inRender | inInfo | inBench | inSnapshot },
    { "--preset", true, false, inRender | inSnapshot },
    { "--set", true, true, inRender | inBench | inSnapshot },
    { "--automate", true, true, inRender },
    { "--sidechain", true, false, inRender },
    { "--block", true, false, inRender },
    { "--raw", false, false, inRender },
    { "--state-in", true, false, inRender | inSnapshot },
    { "--state-out", true, false, inRender },
    { "--meters", true, false, inRender },
    { "--rate", true, false, inInfo | inBench },
    { "--seconds", true, false, inBench },
    { "--json", false, false, inBench },
    { "--scale", true, false, inSnapshot },
    { "--input", true, false, inSnapshot },
};

const OptionRule* findRule (const std::string& name)
{
    for (const auto& rule : kOptionRules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}


// Accepts digits only, so signs, spaces and points fail. "512" builds up as 5, 51, 512. The limit
// of 12 characters keeps the sum far from overflowing, and out is written only on success.
bool parseWholeNumber (const std::string& text, long long& out)
{
    if (text.empty() || text.size() > 12)
        return false;
    long long value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

std::string quoted (const std::string& text) { return "'" + text + "'"; }

// An argument that is not UTF-8, shown with every byte outside ASCII's printable range as
// \xNN, so that the error line itself is plain text.
std::string escaped (const std::string& text)
{
    static const char* const digits = "0123456789abcdef";
    std::string shown;
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char> (ch);
        // Excludes 0x7f, the delete character. Byte 0xe9 is shown as \xe9, from its high half 14
        // and low half 9.
        if (c >= 0x20 && c < 0x7f)
            shown += (char) c;
        else
            shown += std::string ("\\x") + digits[c >> 4] + digits[c & 15];
    }
    return shown;
}

const char* modeOption (Mode mode)
{
    if (mode == Mode::info)
        return "--info";
    if (mode == Mode::snapshot)
        return "--snapshot";
    return mode == Mode::bench ? "--bench" : "rendering";
}

// Mode::help would also give inRender, but parseOptions returns before asking for its mask.
unsigned maskFor (Mode mode)
{
    if (mode == Mode::info)
        return inInfo;
    if (mode == Mode::snapshot)
        return inSnapshot;
    return mode == Mode::bench ? inBench : inRender;
}

// Applies one option's value; returns the error line, or an empty string.
std::string applyValue (Options& o, const std::string& name, const std::string& value)
{
    if (name == "--preset")
    {
        if (value.empty())
            return "--preset needs a preset index or name";
        o.preset = value;
    }
    else if (name == "--set")
    {
        Assignment a;
        if (! splitAssignment (value, a))
            return "--set takes ID=VALUE, not " + quoted (value);
        o.sets.push_back (a);
    }
    else if (name == "--automate")
    {
        // The first colon separates the time, so the value may contain more of them. "1.5:MIX=80"
        // gives 1.5 seconds, ID MIX and value 80.
        const auto colon = value.find (':');
        Automation a;
        if (colon == std::string::npos || ! splitAssignment (value.substr (colon + 1), a.change))
            return "--automate takes SECONDS:ID=VALUE, not " + quoted (value);
        if (! parseFiniteNumber (value.substr (0, colon), a.seconds) || a.seconds < 0.0)
            return "--automate needs a time of 0 seconds or more before ':', not " + quoted (value.substr (0, colon));
        o.automations.push_back (a);
    }
    else if (name == "--block")
    {
        long long n = 0;
        // The range check also makes the narrowing to int below lossless.
        if (! parseWholeNumber (value, n) || n < 1 || n > kMaxBlockSize)
            return "--block takes a whole number of samples from 1 to " + std::to_string (kMaxBlockSize) + ", not "
                   + quoted (value);
        o.blockSize = (int) n;
    }
    else if (name == "--rate")
    {
        // o.rate may already hold the refused number when this fails; parseOptions then returns
        // the error, so the options must not be used. The limits are spelled out in the message
        // and have to follow kMinRate and kMaxRate.
        if (! parseFiniteNumber (value, o.rate) || o.rate < kMinRate || o.rate > kMaxRate)
            return "--rate takes a sample rate in Hz from 8000 to 384000, not " + quoted (value);
    }
    else if (name == "--scale")
    {
        // Compared as text, so "2.0" and "02" are refused too.
        if (value != "1" && value != "2")
            return "--scale takes 1 or 2, not " + quoted (value);
        o.scale = value == "1" ? 1 : 2;
    }
    else if (name == "--seconds")
    {
        if (! parseFiniteNumber (value, o.seconds) || o.seconds < 0.01 || o.seconds > kMaxBenchSeconds)
            return "--seconds takes a duration from 0.01 to 3600 seconds, not " + quoted (value);
    }
    else
    {
        // Only options naming a file get this far. The test catches an empty inline value such as
        // "--meters=".
        if (value.empty())
            return name + " needs a file name";
        if (name == "--sidechain")
            o.sidechain = value;
        else if (name == "--state-in")
            o.stateIn = value;
        else if (name == "--state-out")
            o.stateOut = value;
        else if (name == "--meters")
            o.meters = value;
        else if (name == "--snapshot")
        {
            o.snapshot = value;
            // --snapshot selects its mode here, not beside --info and --bench, because it carries
            // a value.
            o.mode = Mode::snapshot;
        }
        else if (name == "--input")
            o.snapshotInput = value;
    }
    return {};
}
} // namespace

bool splitAssignment (const std::string& text, Assignment& out)
{
    const auto eq = text.find ('=');
    // The three tests cover no '=', an empty ID and an empty value. out is left untouched in each
    // case.
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        return false;
    out.id = text.substr (0, eq);
    out.value = text.substr (eq + 1);
    return true;
}

ParsedOptions parseOptions (const std::vector<std::string>& args)
{
    ParsedOptions result;
    auto& o = result.options;
    std::vector<std::string> positionals;
    std::vector<std::string> given; // in the order typed, for the mode check
    // Holds non-repeatable options only, so it cannot tell whether --set or --automate was given.
    std::set<std::string> seen;
    bool optionsEnded = false;

    // File names, IDs and values all become the framework's strings, which take UTF-8 on
    // trust: malformed bytes would name another file or write past a buffer.
    for (size_t i = 0; i < args.size(); ++i)
        if (! text::isValidUtf8 (args[i]))
        {
            result.error = "argument " + std::to_string (i + 1) + " " + quoted (escaped (args[i]))
                           + " is not UTF-8 text";
            return result;
        }

    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A lone "-" and an empty argument count as positionals, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
        {
            positionals.push_back (arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }

        // -h is the only short form; any other single-dash argument ends up as an unknown option.
        std::string name = arg == "-h" ? std::string ("--help") : arg;
        std::string value;
        bool hasInlineValue = false;
        // Splits at the first '=' only, so "--set=MIX=80" gives the name --set and the value
        // "MIX=80".
        if (const auto eq = name.find ('='); eq != std::string::npos && name.rfind ("--", 0) == 0)
        {
            // The value must be taken before name is cut short.
            value = name.substr (eq + 1);
            name = name.substr (0, eq);
            hasInlineValue = true;
        }

        const auto* rule = findRule (name);
        if (rule == nullptr)
        {
            result.error = "unknown option " + name + " (see --help)";
            return result;
        }
        // insert reports false for a name already in the set. Repeatable options skip the
        // insertion altogether.
        if (! rule->repeatable && ! seen.insert (name).second)
        {
            result.error = name + " is given more than once";
            return result;
        }
        given.push_back (name);

        if (! rule->takesValue)
        {
            if (hasInlineValue)
            {
                result.error = name + " takes no value";
                return result;
            }
            // --help has no branch here; it is looked up in seen after the walk.
            if (name == "--info")
                o.mode = Mode::info;
            else if (name == "--bench")
                o.mode = Mode::bench;
            else if (name == "--raw")
                o.raw = true;
            else if (name == "--json")
                o.json = true;
            continue;
        }

        if (! hasInlineValue)
        {
            if (i + 1 >= args.size())
            {
                result.error = name + " needs a value";
                return result;
            }
            // The next argument is taken whatever it looks like, so a value may begin with a dash.
            // Advancing i keeps it from being read again as an option.
            value = args[++i];
        }
        if (auto error = applyValue (o, name, value); ! error.empty())
        {
            result.error = error;
            return result;
        }
    }

    // Help wins over mode conflicts and missing files, but an error met during the walk has
    // already returned.
    if (seen.count ("--help") != 0)
    {
        o.mode = Mode::help;
        return result;
    }
    // Each count is 0 or 1, so a sum above 1 means two different modes were asked for.
    if (seen.count ("--info") + seen.count ("--bench") + seen.count ("--snapshot") > 1)
    {
        result.error = "--info, --bench and --snapshot cannot be combined";
        return result;
    }

    // Runs after the walk because the mode option may come last, as in "--seconds 5 --bench".
    // Names in given have passed findRule, so the lookup cannot be null. The first misplaced
    // option typed is the one reported.
    for (const auto& name : given)
        if ((findRule (name)->modes & maskFor (o.mode)) == 0)
        {
            // The wording follows the rule and mode: --scale is named as snapshot-only, --rate
            // while rendering as meant for --info or --bench, and --block with --info as not
            // usable there.
            if (findRule (name)->modes == inSnapshot)
                result.error = name + " is used only with --snapshot";
            else
                result.error = name + (o.mode == Mode::render ? std::string (" is used only with --info or --bench")
                                                          : std::string (" cannot be used with ") + modeOption (o.mode));
            return result;
        }

    // Only rendering takes positional files. Its first two are removed here, so whatever remains
    // in any mode is unexpected.
    if (o.mode == Mode::render)
    {
        if (positionals.size() < 2)
        {
            result.error = positionals.empty() ? "missing INPUT and OUTPUT files (see --help)"
                                               : "missing OUTPUT file (see --help)";
            return result;
        }
        o.input = positionals[0];
        o.output = positionals[1];
        positionals.erase (positionals.begin(), positionals.begin() + 2);
    }
    if (! positionals.empty())
        result.error = "unexpected argument " + quoted (positionals.front());
    return result;
}

// The limits and defaults in this text are typed by hand and must be kept in step with the
// constants in Options.h and with the rule table.
std::string usageText()
{
    return "usage:\n"
           "  halcyra-render [options] INPUT OUTPUT\n"
           "  halcyra-render --info [--rate HZ]\n"
           "  halcyra-render --bench [--seconds S] [--rate HZ] [--json] [--set ID=VALUE ...]\n"
           "  halcyra-render --snapshot OUT.png [--scale 1|2] [--input IN.wav] [--state-in FILE]\n"
           "                 [--preset P] [--set ID=VALUE ...]\n"
           "\n"
           "rendering options:\n"
           "  --preset P                 load factory preset P (index 0-9 or exact name)\n"
           "  --set ID=VALUE             set a parameter in its own units (repeatable)\n"
           "  --automate SECONDS:ID=VALUE  change a parameter during the render (repeatable)\n"
           "  --sidechain FILE           feed FILE to the sidechain input\n"
           "  --block N                  host block size, 1 to 65536 (default 512)\n"
           "  --raw                      keep the plugin's latency instead of compensating it\n"
           "  --state-in FILE            restore a saved state before rendering\n"
           "  --state-out FILE           write the state after rendering\n"
           "  --meters FILE              write the gain-reduction meters per block as CSV\n"
           "\n"
           "OUTPUT is a 32-bit float WAV at INPUT's rate and channel count.\n";
}
} // namespace render
