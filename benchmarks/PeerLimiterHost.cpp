// Times an LV2 plugin's `run` on the engine benchmarks' loud programme, in blocks of 512,
// with the controls a benchmark needs set (lv2bench can only feed silence at the defaults).
//
//     halcyra-peer-bench URI [--set SYMBOL=VALUE]... [--seconds 10] [--rate 48000] [--amplitude 1.5]
//
// Prints one JSON object: the fastest of three passes in ns per stereo frame, the sample
// peaks in and out of an untimed first pass (so a reader sees that it limited) and the
// plugin's control outputs at its end.

#include "LoudProgramme.h"

#include <lilv/lilv.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kPasses = 3;
constexpr uint32_t kAtomCapacity = 8192;

// Exits without unwinding, so callers in main free nothing first and leave the plugin and the
// world to the end of the process.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "halcyra-peer-bench: %s\n", message.c_str());
    std::exit (1);
}

// The one feature a plain plugin requires: URIs mapped to integers and back.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;

    // An ID is the position in `uris` plus one, because the string is appended before the size is
    // read: the first URI sits at index 0 and gets 1. Zero is never handed out, as LV2 reserves it
    // for "no URID". A URI seen before gets its earlier ID back.
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        const auto found = self.ids.find (uri);
        if (found != self.ids.end())
            return found->second;
        self.uris.emplace_back (uri);
        return self.ids[uri] = (LV2_URID) self.uris.size();
    }

    // Undoes the plus one of `map`; 0 and IDs not handed out yet give null.
    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        const auto& self = *static_cast<UridMap*> (handle);
        return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : nullptr;
    }
};

struct Options
{
    std::string uri;
    // Kept by symbol, since port indices are known only once the plugin is loaded. Setting a
    // symbol twice keeps the last value.
    std::map<std::string, float> controls;
    double seconds = 10.0;
    double rate = 48000.0;
    float amplitude = 1.5f; // the "limiting all the time" benchmark's
    bool flushDenormals = false;
};

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches none of its branches and ends up as
        // an unknown argument. A second URI ends there too.
        const bool hasValue = i + 1 < argc;
        if (arg == "--set" && hasValue)
        {
            const std::string assignment = argv[++i];
            const auto equals = assignment.find ('=');
            if (equals == std::string::npos)
                fail ("--set wants SYMBOL=VALUE, not " + assignment);
            // Splits at the first equals sign: "gain=-3" becomes symbol "gain" and value -3.
            options.controls[assignment.substr (0, equals)] = std::stof (assignment.substr (equals + 1));
        }
        else if (arg == "--seconds" && hasValue)
            options.seconds = std::atof (argv[++i]);
        else if (arg == "--rate" && hasValue)
            options.rate = std::atof (argv[++i]);
        else if (arg == "--flush-denormals")
            options.flushDenormals = true;
        else if (arg == "--amplitude" && hasValue)
            options.amplitude = (float) std::atof (argv[++i]);
        else if (options.uri.empty() && arg.rfind ("--", 0) != 0)
            options.uri = arg;
        else
            fail ("unknown argument " + arg);
    }
    // atof gives 0 for text that is no number, so a mistyped duration or rate is caught here as
    // well.
    if (options.uri.empty() || options.seconds <= 0.0 || options.rate <= 0.0)
        fail ("usage: halcyra-peer-bench URI [--set SYMBOL=VALUE]... [--seconds S] [--rate HZ] [--amplitude A]");
    return options;
}

// An atom port's buffer: an empty sequence to read, or room for the plugin to write into.
struct AtomBuffer
{
    // Made of 64-bit words because atoms need 8-byte alignment; 8192 bytes are 1024 words.
    std::vector<uint64_t> storage = std::vector<uint64_t> (kAtomCapacity / sizeof (uint64_t));
    bool isInput = true;

    LV2_Atom* atom() { return reinterpret_cast<LV2_Atom*> (storage.data()); }

    // Needed before every run, because a plugin replaces the header of an output port with what it
    // wrote, and the next run would take that size for the available room.
    void reset (LV2_URID sequence, LV2_URID chunk)
    {
        auto* header = atom();
        if (isInput)
        {
            // An atom's size leaves out its own header. With only the sequence body counted there
            // is no room for events, which is what marks the sequence as empty.
            header->size = sizeof (LV2_Atom_Sequence_Body);
            header->type = sequence;
            reinterpret_cast<LV2_Atom_Sequence*> (header)->body = { 0, 0 };
        }
        else
        {
            // For an output the size tells the plugin how much it may write after the header: 8192
            // - 8 = 8184 bytes.
            header->size = kAtomCapacity - sizeof (LV2_Atom);
            header->type = chunk;
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    const Options options = parse (argc, argv);

    LilvWorld* world = lilv_world_new();
    // Fills the list of installed plugins; the lookup below would find nothing without it.
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, options.uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
        fail ("no LV2 plugin " + options.uri + " installed");

    // The feature structs hold plain pointers to this map and to each other, so all of them live
    // in main until the instance is freed. The feature list ends with a null pointer.
    UridMap urids;
    LV2_URID_Map map { &urids, &UridMap::map };
    LV2_URID_Unmap unmap { &urids, &UridMap::unmap };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    const LV2_Feature* features[] { &mapFeature, &unmapFeature, nullptr };
    LilvInstance* instance = lilv_plugin_instantiate (plugin, options.rate, features);
    if (instance == nullptr)
        fail ("could not instantiate " + options.uri);

    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    LilvNode* optionalProperty = lilv_new_uri (world, LV2_CORE__connectionOptional);
    // Taken from the same map the plugin was given, so both sides mean the same type by the same
    // number.
    const LV2_URID sequenceType = UridMap::map (&urids, LV2_ATOM__Sequence);
    const LV2_URID chunkType = UridMap::map (&urids, LV2_ATOM__Chunk);

    const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (portCount), minimums (portCount), maximums (portCount);
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());

    constexpr int kBlock = bench::kProgrammeBlock;
    // Sized once and never grown: the plugin keeps a pointer to each control's element, and a
    // reallocation would leave those pointers dangling.
    std::vector<float> controls (portCount, 0.0f);
    std::vector<AtomBuffer> atoms;
    atoms.reserve (portCount);
    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<std::vector<float>> outputs;
    // Control and atom ports are connected here for good. Audio ports are only sorted into inputs
    // and outputs, since the inputs move with each block and the output buffers do not exist yet.
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool input = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
            (input ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // lilv reports NaN for a port that declares no default; such a control starts at 0.
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            atoms.emplace_back();
            atoms.back().isInput = input;
            lilv_instance_connect_port (instance, index, atoms.back().atom());
        }
        else if (! lilv_port_has_property (plugin, port, optionalProperty))
            fail ("port " + std::to_string (index) + " is of a kind this host cannot feed");
    }
    // Runs after the ports are connected, which works because the plugin reads each control
    // through its pointer during `run`. A symbol that is missing or names another kind of port
    // stops the program rather than timing the wrong settings.
    for (const auto& [symbol, value] : options.controls)
    {
        LilvNode* name = lilv_new_string (world, symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, name);
        lilv_node_free (name);
        if (port == nullptr || ! lilv_port_is_a (plugin, port, controlClass))
            fail ("no control port " + symbol);
        controls[lilv_port_get_index (plugin, port)] = value;
    }
    for (size_t k = 0; k < audioOutputs.size(); ++k)
    {
        outputs.emplace_back ((size_t) kBlock);
        // When `outputs` grows, the inner vectors are moved and keep their heap storage, so
        // addresses connected earlier stay valid.
        lilv_instance_connect_port (instance, audioOutputs[k], outputs.back().data());
    }

    const auto source = bench::programme (options.amplitude);
    // Rounds up to whole blocks: 10 s at 48 kHz is 937.5 blocks, so 938 are run, or 480256 frames.
    const auto blocks = (long) std::ceil (options.seconds * options.rate / kBlock);
    float inputPeak = 0.0f, outputPeak = 0.0f;

    // One pass: every block's input pointers move through the looped programme, as
    // the limiter benchmark's copies do; the atom buffers are renewed as a host must.
    auto pass = [&] (bool measurePeaks)
    {
        for (long block = 0; block < blocks; ++block)
        {
            const size_t offset = (size_t) (block % bench::kProgrammeBlocks) * kBlock;
            // Inputs alternate between the two programme channels: a mono plugin hears the left
            // one, and a third input, such as a sidechain, gets the left one again.
            for (size_t k = 0; k < audioInputs.size(); ++k)
                lilv_instance_connect_port (instance, audioInputs[k],
                                            const_cast<float*> (source[k % 2].data() + offset));
            for (auto& buffer : atoms)
                buffer.reset (sequenceType, chunkType);
            lilv_instance_run (instance, kBlock);
            if (measurePeaks)
            {
                // The input peak covers all blocks, while the output peak leaves out the first
                // four, 2048 frames or about 43 ms at 48 kHz. A run of four blocks or fewer
                // therefore leaves the output peak at 0.
                for (size_t k = 0; k < audioInputs.size(); ++k)
                    for (int n = 0; n < kBlock; ++n)
                        inputPeak = std::max (inputPeak, std::abs (source[k % 2][offset + (size_t) n]));
                // The first blocks hold the plugin's latency and its first attack.
                if (block >= 4)
                    for (const auto& out : outputs)
                        for (float x : out)
                            outputPeak = std::max (outputPeak, std::abs (x));
            }
        }
    };

#if defined(__SSE__)
    // Flush to zero and denormals are zero, as DAWs set on their audio threads.
    if (options.flushDenormals)
        _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
    // The floating-point flags above belong to the current thread, the same one that activates and
    // runs the plugin.
    lilv_instance_activate (instance);
    // This pass measures the peaks and also warms caches and plugin state. The timed passes follow
    // without reactivation, so they continue from the state it leaves.
    pass (true);
    double fastest = 1e30;
    for (int p = 0; p < kPasses; ++p)
    {
        const auto start = std::chrono::steady_clock::now();
        pass (false);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        // Divides by stereo frames, not by samples of both channels: 48025600 ns over 480256
        // frames is 100 ns per frame. The minimum is kept because interruptions by the system can
        // only add time.
        fastest = std::min (fastest, took.count() / (double) (blocks * kBlock));
    }
    lilv_instance_deactivate (instance);

    // Peaks are floored at 1e-20 before the logarithm, so silence prints as -400 dB instead of
    // minus infinity, which JSON cannot hold.
    std::printf ("{\"uri\":\"%s\",\"rate\":%g,\"block\":%d,\"frames\":%ld,\"nsPerFrame\":%.3f,"
                 "\"inputPeakDb\":%.2f,\"outputPeakDb\":%.2f,\"controls\":{",
                 options.uri.c_str(), options.rate, kBlock, blocks * kBlock, fastest,
                 20.0 * std::log10 (std::max (inputPeak, 1e-20f)), 20.0 * std::log10 (std::max (outputPeak, 1e-20f)));
    const char* separator = "";
    // Lists input controls with the values that were set, and output controls with what the plugin
    // last wrote into the same array.
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        if (! lilv_port_is_a (plugin, port, controlClass))
            continue;
        std::printf ("%s\"%s\":%g", separator, lilv_node_as_string (lilv_port_get_symbol (plugin, port)),
                     controls[index]);
        // Empty before the first entry and a comma from then on, so the object has no trailing
        // comma.
        separator = ",";
    }
    std::printf ("}}\n");

    // The instance goes first and the world last, since the nodes and the plugin description
    // belong to the world. `plugin` itself is not freed here, as the world owns it.
    lilv_instance_free (instance);
    for (LilvNode* node : { uri, audioClass, controlClass, atomClass, inputClass, optionalProperty })
        lilv_node_free (node);
    lilv_world_free (world);
    return 0;
}
