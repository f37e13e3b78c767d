#!/usr/bin/env python3
"""Halcyra's CPU cost side by side with open-source peers, measured in one run.

Runs `halcyra-render --bench --json` (every scenario, plus an everything-off one so that
the limiter can be told apart from the pipeline around it), the oversampling round trips
of `halcyra-benchmarks` when that is built, and, under `lv2bench -b 512`, whichever of
these peers are installed: x42-dpl (x42-plugins) and the LSP stereo limiter and
compressor (lsp-plugins-lv2). Prints nanoseconds per stereo frame, the real-time factor
and the cost relative to the LSP compressor (or the first peer found).

    benchmarks/compare-peers.py [--build build/test] [--seconds 20] [--rate 48000] [--json]

Every figure is the fastest of three passes. lv2bench feeds its plugins silence with their
controls at their defaults (for x42-dpl that means its sample-peak mode: its true-peak
switch defaults to off); Halcyra's scenarios process noise. So the limiter is also timed
on its own in halcyra-benchmarks, limiting silence as the peers get it and limiting a
loud programme all the time, and halcyra-peer-bench (built where liblilv-dev is
installed) hosts x42-dpl itself on that same loud programme, with its true-peak mode on
and its threshold and release set like Halcyra's limiter, so the two limit the same thing.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

BLOCK = 512
PASSES = 3

# The parameters of halcyra-render's `custom` scenario: every stage and section out.
EVERYTHING_OFF = ["SAT_BYPASS=1", "FET_BYPASS=1", "OPTO_BYPASS=1", "PRE_WIDTH_BYPASS=1",
                  "POST_WIDTH_BYPASS=1", "ZAP_ON=0", "VOL_MATCH=0", "LIMIT_ON=0"]

HALCYRA_ROWS = [
    ("default", "Halcyra default"),
    ("all-2x", "Halcyra every stage on, 2x"),
    ("all-4x", "Halcyra every stage on, 4x"),
    ("zap", "Halcyra ZAP! alone"),
    ("custom", "Halcyra everything off (pipeline and 2x oversampling)"),
]
LIMITER_ALONE = "Halcyra limiter alone (limiter less everything off)"

KERNEL_ROWS = [
    ("BM_FrameworkOversampling/1", "juce::dsp::Oversampling round trip, 2x"),
    ("BM_HalfBandOversampler/1", "dsp::HalfBandOversampler round trip, 2x"),
    ("BM_FrameworkOversampling/2", "juce::dsp::Oversampling round trip, 4x"),
    ("BM_HalfBandOversampler/2", "dsp::HalfBandOversampler round trip, 4x"),
    ("BM_Limiter_On_Silence", "dsp::TruePeakLimiter on silence, as lv2bench feeds the peers"),
    ("BM_Limiter_On_Loud", "dsp::TruePeakLimiter limiting a loud programme all the time"),
]

X42_DPL = "http://gareus.org/oss/lv2/dpl#stereo"
PEERS = [
    (X42_DPL, "x42-dpl stereo under lv2bench (silence, controls at defaults: sample-peak)"),
    ("http://lsp-plug.in/plugins/lv2/limiter_stereo", "LSP limiter stereo"),
    ("http://lsp-plug.in/plugins/lv2/compressor_stereo", "LSP compressor stereo"),
]
# Peers timed by halcyra-peer-bench on the loud programme, with these controls set.
LIMITING_PEERS = [
    (X42_DPL, ["truepeak=1", "threshold=-1", "release=0.1"],
     "x42-dpl true-peak, limiting the loud programme (halcyra-peer-bench)"),
    (X42_DPL, ["truepeak=0", "threshold=-1", "release=0.1"],
     "x42-dpl sample-peak, limiting the loud programme (halcyra-peer-bench)"),
]
REFERENCE_PREFERENCE = ["http://lsp-plug.in/plugins/lv2/compressor_stereo"]


def fail(message):
    print(f"compare-peers: {message}", file=sys.stderr)
    sys.exit(1)


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def halcyra_scenarios(render, seconds, rate):
    command = [render, "--bench", "--json", "--seconds", str(seconds), "--rate", str(rate)]
    for assignment in EVERYTHING_OFF:
        command += ["--set", assignment]
    report = json.loads(run(command))
    return {s["name"]: s["nsPerFrame"] for s in report["scenarios"]}


def kernel_benchmarks(benchmarks):
    output = run([benchmarks, "--benchmark_filter=Oversampl|BM_Limiter_On_(Silence|Loud)$",
                  f"--benchmark_repetitions={PASSES}",
                  "--benchmark_format=json"])
    fastest = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), entry["ns_per_sample"])
    return fastest


def installed_plugins():
    if not shutil.which("lv2ls"):
        return set()
    return set(run(["lv2ls"]).split())


def lv2bench_ns_per_frame(uri, frames):
    best = float("inf")
    for _ in range(PASSES):
        for line in run(["lv2bench", "-b", str(BLOCK), "-n", str(frames), "-f", uri]).splitlines():
            fields = line.split()
            if len(fields) >= 4 and not line.startswith("#") and fields[3] == uri:
                samples, seconds = int(fields[1]), float(fields[2])
                best = min(best, seconds / samples * 1e9)
    if best == float("inf"):
        fail(f"lv2bench printed no timing for {uri}")
    return best


def peer_bench_ns_per_frame(peer_bench, uri, controls, seconds, rate):
    command = [peer_bench, uri, "--seconds", str(seconds), "--rate", str(rate)]
    for assignment in controls:
        command += ["--set", assignment]
    report = json.loads(run(command))
    # The programme peaks at +3.5 dB: a limiter that did its work leaves it near -1 dB.
    if report["outputPeakDb"] > -0.5:
        fail(f"{uri} with {' '.join(controls)} did not limit: output peak {report['outputPeakDb']} dB")
    return report["nsPerFrame"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "test"),
                        help="build tree holding halcyra-render and halcyra-benchmarks")
    parser.add_argument("--seconds", type=float, default=20, help="seconds of audio per measurement")
    parser.add_argument("--rate", type=int, default=48000, help="sample rate")
    parser.add_argument("--json", action="store_true", help="print the rows as JSON instead of a table")
    args = parser.parse_args()

    render = os.path.join(args.build, "tools", "render", "halcyra-render")
    benchmarks = os.path.join(args.build, "benchmarks", "halcyra-benchmarks")
    if not os.access(render, os.X_OK):
        fail(f"no halcyra-render in {args.build}: build it first")

    scenarios = halcyra_scenarios(render, args.seconds, args.rate)
    rows = [(label, scenarios[name]) for name, label in HALCYRA_ROWS]
    rows.append((LIMITER_ALONE, scenarios["limiter"] - scenarios["custom"]))

    if os.access(benchmarks, os.X_OK):
        trips = kernel_benchmarks(benchmarks)
        rows += [(label, trips[name]) for name, label in KERNEL_ROWS if name in trips]
    else:
        print(f"(no halcyra-benchmarks in {args.build}: oversampling and limiter rows left out)", file=sys.stderr)

    available = installed_plugins()
    peer_bench = os.path.join(args.build, "benchmarks", "halcyra-peer-bench")
    for uri, controls, label in LIMITING_PEERS:
        if not os.access(peer_bench, os.X_OK):
            print(f"({label}: no halcyra-peer-bench in {args.build}, which is built only where "
                  "liblilv-dev is installed: left out)", file=sys.stderr)
        elif uri not in available:
            print(f"({label}: {uri} not installed: left out)", file=sys.stderr)
        else:
            rows.append((label, peer_bench_ns_per_frame(peer_bench, uri, controls, args.seconds, args.rate)))

    if not shutil.which("lv2bench"):
        available = set()
    frames = int(args.seconds * args.rate)
    measured_peers = {}
    for uri, label in PEERS:
        if uri in available:
            measured_peers[uri] = lv2bench_ns_per_frame(uri, frames)
            rows.append((label, measured_peers[uri]))
        else:
            print(f"({label} not installed: left out)", file=sys.stderr)

    reference = next((u for u in REFERENCE_PREFERENCE + [u for u, _ in PEERS] if u in measured_peers), None)
    reference_label = dict(PEERS).get(reference)

    table = [{"name": label, "nsPerFrame": ns, "realtimeFactor": 1e9 / (ns * args.rate) if ns > 0 else None,
              "relative": ns / measured_peers[reference] if reference else None} for label, ns in rows]

    if args.json:
        print(json.dumps({"rate": args.rate, "block": BLOCK, "reference": reference_label, "rows": table}))
        return

    width = max(len(r["name"]) for r in table)
    relative_heading = f"  x {reference_label}" if reference else ""
    print(f"{'':{width}}  {'ns/frame':>9}  {'real time':>10}{relative_heading}")
    for r in table:
        realtime = f"{r['realtimeFactor']:9.1f}x" if r["realtimeFactor"] else f"{'-':>10}"
        relative = f"  {r['relative']:8.2f}" if r["relative"] is not None else ""
        print(f"{r['name']:{width}}  {r['nsPerFrame']:9.1f}  {realtime}{relative}")
    print(f"\n{args.rate} Hz, blocks of {BLOCK}, fastest of {PASSES} passes; "
          f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores.")


if __name__ == "__main__":
    main()
