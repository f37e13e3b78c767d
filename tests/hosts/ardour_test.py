#!/usr/bin/env python3
"""Halcyra in Ardour 7, headless (ardour7-lua) on a JACK server with its dummy driver.

    ardour_test.py lv2|vst3 [--part session|playback] --lv2-bundle DIR --vst3-bundle DIR
                   --jack-loop EXE --host-state EXE --renderer EXE

For the format given, in a session with one stereo track:
- what Ardour sees: the plug-in's name and maker, four audio inputs (main and sidechain)
  and two outputs, the 41 parameters (with their ranges and defaults), 121 samples of
  latency, and the 121 samples Ardour adds to the track's latency in JACK;
- a host preset file carrying a state with a factory preset, loaded through Ardour (the
  LV2's; Ardour 7.3 hangs on a VST3's), and parameters set through Ardour's controls: the
  signal played live through the track comes out late by the track's own delay and the
  latency, at the level an offline render of the same state predicts, while Ardour
  records it;
- session part: the session saved, Ardour quit, the session opened in a new Ardour: the
  controls, the live sound, every parameter and the factory preset index of the state
  Halcyra gives back are as before;
- playback part: a step of the input gain automated on Ardour's timeline; Ardour playing
  the take back matches halcyra-render of the recorded take with the same state and step.
  (Ardour's own export is not used: headless Ardour 7.3 corrupts its heap now and then
  while exporting, with its own plug-ins as well.)

Exit 0 pass, 1 fail, 77 skip (a tool is missing).
"""

import argparse
import base64
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

import host_test
from host_presets import write_lv2_preset, write_vst3_preset
from host_test import (RATE, PERIOD, Failure, Jack, LineReader, Loop, check, measure, require_tools, run)

import numpy as np

LUA = Path(__file__).resolve().with_name("ardour_session.lua")
URI = host_test.URI
SESSION = "halcyra"
CLIENT = "hxardour"  # Ardour's JACK client

# Set through Ardour, in the parameters' own units: the input pulled down, the FET in and
# pushed so that it squeezes the louder channel, and the limiter on below the peaks.
SETTINGS = {"INPUT": -6.0, "FET_BYPASS": 0.0, "FET_INPUT": 12.0, "FET_RATIO": 1.0, "FET_OUTPUT": -6.0,
            "LIMIT_ON": 1.0, "LIMIT_CEIL": -1.0, "OPTO_MODE": 1.0}
STEP_ID, STEP_TO = "INPUT", -12.0
PRESET_INDEX = 5  # "Snare Crack": a routing of its own, and values all over the rack
PRESET_LABEL = "Halcyra test Snare Crack"

# Ardour does not reset the plug-in before playing back (its detectors remember the live
# pass) and applies the step at its own cycle, not at the renderer's block; both leave
# differences that decay, about 1e-3 at most here. One sample of delay on the tone alone would
# differ by 1e-2.
PLAYBACK_TOLERANCE = 2e-3
LEVEL_TOLERANCE_DB = 0.1  # the compressors' release after a step placed cycles apart
LIVE_TOLERANCE_DB = 0.5  # the live capture may start mid-block, like the standalone's
REOPEN_TOLERANCE_DB = 0.05
STEP_SETTLE = RATE // 4
# The recording starts first; the transport rolls a moment later (a wall second is a second
# of audio on the dummy driver, less on a machine too loaded to keep up).
PLAYBACK_LEAD_SECONDS = 1.0
PLAYBACK_SLACK = 3 * RATE
PLAYBACK_ATTEMPTS = 5
ARDOUR_RUNS = 5
# Which cycle carries an automated change is the host's choice: JUCE 7's VST3 wrapper
# applies a block's parameter changes at its start, and Ardour reads a VST3's automation
# ahead by the plug-in's latency, so the step may come up to about two cycles and the
# latency early.
STEP_EARLY_PERIODS = 3


def lua(value):
    """A Lua literal for a Python string, number or bool."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    return json.dumps(str(value))


class Ardour:
    """One ardour7-lua process running ardour_session.lua, a statement a call."""

    def __init__(self, procs, name, jack):
        self.procs = procs
        self.jack = jack
        # At the end of its input the script ends, and Ardour leaves JACK as it should. Ardour
        # runs on one processor: two of its threads write requests to its one JACK socket
        # unguarded (the main thread and the one that sets ports' pretty names), and on
        # processors of their own they interleave often enough to get the client dropped.
        one_cpu = str(min(os.sched_getaffinity(0)))
        self.proc = procs.start(name, ["taskset", "-c", one_cpu, "stdbuf", "-oL", "ardour7-lua", str(LUA)],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, quit=lambda p: p.stdin.close())
        self.reader = LineReader(self.proc.stdout)
        self.name = name

    def call(self, function, *args, timeout=60):
        statement = f"{function}({', '.join(lua(a) for a in args)})"
        try:
            self.proc.stdin.write((statement + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Failure(f"{self.name} is gone (exit {self.proc.wait(5)}) before {statement}")
        lines = []
        while True:
            if self.proc.poll() is not None and self.reader.lines.empty():
                raise Failure(f"{self.name} ended (exit {self.proc.returncode}) while running {statement}")
            try:
                line = self.reader.collect(lambda _: True, 1, min(timeout, 1.0), "")[0]
            except Failure:
                timeout -= 1.0
                if timeout <= 0:
                    raise Failure(f"timed out waiting for Ardour to run {statement}")
                continue
            if line.startswith("@@ok"):
                self._check_client()
                return lines
            if line.startswith("@@error"):
                raise Failure(f"Ardour: {statement}: {line[8:]}")
            lines.append(line)

    def _check_client(self):
        # Ardour 7.3 sets a port's pretty name from a thread of its own while its main thread
        # makes requests, both on the one socket its JACK client has; now and then the two
        # interleave, the server reads garbage and drops Ardour's client with all its ports.
        if self.jack.dropped_a_client():
            raise host_test.Stalled(f"the JACK server dropped {self.name}'s client after garbled requests")

    def quit(self, must_be_clean=True):
        """Ends the session and the interpreter as a user would; Ardour must exit cleanly."""
        try:
            self.call("close")
        except Failure as failure:
            if must_be_clean:
                raise
            print(f"{self.name}: {failure}")
        self.proc.stdin.close()
        try:
            code = self.proc.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name} did not quit within 30 s of closing its session")
        if must_be_clean:
            check(code == 0, f"{self.name} closes the session and quits cleanly (exit {code})")
        else:
            print(f"{self.name} exited with {code}")


def keyed(lines, key):
    return [line[len(key) + 1:] for line in lines if line.startswith(key + " ")]


class Format:
    """How one plug-in format reaches Ardour and how its controls are valued."""

    def __init__(self, kind, args, info):
        self.kind = kind
        self.vst3 = kind == "vst3"
        self.info = {p["id"]: p for p in info["parameters"]}
        self.order = [p["id"] for p in info["parameters"]]
        self.args = args

    def plugin_key(self):
        return "Halcyra" if self.vst3 else URI

    def control_name(self, pid):
        """A VST3 control is named by the display name; the LV2 property by its ID."""
        return self.info[pid]["name"] if self.vst3 else pid

    def to_control(self, pid, value):
        """A value in the parameter's own units as Ardour's control takes it."""
        if not self.vst3:
            return float(value)
        p = self.info[pid]
        proportion = (value - p["min"]) / (p["max"] - p["min"])
        return proportion ** p["skew"]

    def from_control(self, pid, value):
        if not self.vst3:
            return float(value)
        p = self.info[pid]
        plain = p["min"] + (p["max"] - p["min"]) * value ** (1.0 / p["skew"])
        return round(plain / p["step"]) * p["step"] if p["step"] > 0 else plain

    def prepare(self, work, env, preset_text, preset_blob):
        """Makes the bundle, and a preset file carrying the given state, visible to Ardour
        under the test's HOME."""
        if self.vst3:
            bundle = Path(self.args.vst3_bundle)
            if not (bundle / "Contents").is_dir():
                raise Failure(f"no VST3 bundle at {bundle}")
            folder = work / ".vst3"
            folder.mkdir()
            (folder / "Halcyra.vst3").symlink_to(bundle)
            # Ardour loads a VST3 by name only from its scanner's cache.
            scanner = Path("/usr/lib/ardour7/ardour-vst3-scanner")
            if not scanner.exists():
                raise host_test.Skip(f"{scanner} is not installed (Debian package ardour)")
            out = run([scanner, "-f", folder / "Halcyra.vst3"], dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"))
            check("Found Plugin: Halcyra" in out, "Ardour's VST3 scanner finds Halcyra")
            cache = next((work / ".cache" / "ardour7" / "vst").glob("*.v3i")).read_text()
            class_id = re.search(r'<VST3Info uid="([0-9A-F]{32})"', cache).group(1)
            write_vst3_preset(folder / "presets" / "Veldarion" / "Halcyra" / f"{PRESET_LABEL}.vstpreset",
                              class_id, preset_blob)
        else:
            bundle = Path(self.args.lv2_bundle)
            if not (bundle / "manifest.ttl").exists():
                raise Failure(f"no LV2 bundle at {bundle}")
            (work / "lv2").mkdir()
            (work / "lv2" / "Halcyra.lv2").symlink_to(bundle)
            write_lv2_preset(work / "lv2" / "halcyra-test-preset.lv2", URI, PRESET_LABEL, preset_text)
            env["LV2_PATH"] = str(work / "lv2")


def values_of(fmt, ardour):
    """Every parameter as Ardour's controls hold it, in the parameters' own units."""
    names = {fmt.control_name(pid): pid for pid in fmt.order}
    values = {}
    for entry in keyed(ardour.call("values"), "value"):
        name, value = entry.rsplit(" ", 1)
        if name in names:
            values[names[name]] = fmt.from_control(names[name], float(value))
    return values


def check_description(fmt, ardour, latency):
    lines = ardour.call("describe")
    first = lambda key: (keyed(lines, key) or [None])[0]
    check(first("name") == "Halcyra" and first("maker") == "Veldarion",
          f"Ardour sees \"{first('name')}\" by \"{first('maker')}\"")
    check(first("inputs") == "4" and first("outputs") == "2",
          f"Ardour sees four audio inputs (stereo main and sidechain) and two outputs "
          f"({first('inputs')} in, {first('outputs')} out)")
    check(first("latency") == str(latency), f"Ardour takes the plug-in's latency: {first('latency')} samples")
    controls = [c.split(" ") for c in keyed(lines, "control")]
    if fmt.vst3:
        labels = keyed(lines, "port")
        expected = [fmt.info[pid]["name"] for pid in fmt.order]
        check(labels[:len(expected)] == expected,
              f"the VST3's first {len(expected)} parameters are Halcyra's, in order")
        check(labels[len(expected):] == ["Bypass"],
              f"then only the host bypass the VST3 wrapper adds ({labels[len(expected):]})")
    else:
        ids = [c[0] for c in controls]
        check(sorted(ids) == sorted(fmt.order) and len(ids) == len(fmt.order),
              f"Ardour makes a property control of each of the {len(fmt.order)} LV2 parameters")
        ranges_ok = all(float(c[1]) == fmt.info[c[0]]["min"] and float(c[2]) == fmt.info[c[0]]["max"]
                        and float(c[3]) == fmt.info[c[0]]["default"] for c in controls)
        check(ranges_ok, "every LV2 property has Halcyra's range and default in its own units")
    shown = values_of(fmt, ardour)
    if fmt.vst3:
        check_values(shown, {pid: p["default"] for pid, p in fmt.info.items()},
                     "Ardour reads every parameter at its default")
    else:
        # Ardour never asks an LV2 for its property values (no patch:Get) and JUCE 7 sends
        # a property only when it changes, so the controls start at 0, not at the plug-in's
        # values; the plug-in itself keeps its defaults.
        print(f"Ardour's LV2 property controls before any is set: {shown}")


def lua_set(fmt, ardour, settings):
    for pid, value in settings.items():
        ardour.call("set", fmt.control_name(pid), fmt.to_control(pid, value))


def check_values(values, expected, what):
    wrong = {pid: (values.get(pid), v) for pid, v in expected.items()
             if values.get(pid) is None or abs(values[pid] - v) > 1e-3}
    check(not wrong, f"{what} (differing as (seen, expected): {wrong})")


def read_wav(path, env, work):
    f32 = work / (Path(path).stem + ".f32")
    run(["sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-L", f32], env)
    return np.fromfile(f32, np.float32).reshape(-1, 2)


def render(args, env, work, source, state_args, step_seconds):
    """halcyra-render of the recorded take, latency compensated as Ardour plays it back."""
    out = work / "render.wav"
    argv = [args.renderer, "--block", str(PERIOD), *state_args]
    argv += ["--automate", f"{step_seconds:.9f}:{STEP_ID}={STEP_TO:g}", source, out]
    run(argv, env, timeout=120)
    return read_wav(out, env, work)


def offset_in(played, recorded):
    """Where the played signal starts in a longer recording (by the left channel)."""
    x, y = played[:, 0].astype(np.float64), recorded[:, 0].astype(np.float64)
    n = 1 << int(np.ceil(np.log2(len(x) + len(y))))
    correlation = np.fft.irfft(np.fft.rfft(y, n) * np.conj(np.fft.rfft(x, n)), n)
    return int(np.argmax(correlation[:len(y)]))


def levels(signal, window):
    a, b = window
    rms = np.sqrt(np.mean(signal[a:b].astype(np.float64) ** 2, axis=0))
    return 20 * np.log10(np.maximum(rms, 1e-12))


def test_ardour(args, work, env, procs):
    require_tools("ardour7-lua", "jackd", "jack_lsp", "jack_connect", "stdbuf", "taskset", "sox", "Xvfb")
    info = json.loads(run([args.renderer, "--info", "--rate", str(RATE)], env))
    fmt = Format(args.host, args, info)
    latency = info["latencySamples"]
    print(f"the processor reports {latency} samples at {RATE} Hz")
    states = host_test.States(args.host_state, args.renderer, work, env)
    preset_text, preset_raw, _ = states.make("preset", ["--preset", str(PRESET_INDEX)], host_test.test_signal())
    preset_blob = preset_raw.read_bytes()
    fmt.prepare(work, env, preset_text, preset_blob)

    jack = Jack(procs, env)
    jack.start()
    loop = Loop(procs, jack, args.jack_loop, work)
    folder = work / "session"
    # The framework inside the plug-in opens an X display even with no editor, falling
    # back to :0 when DISPLAY is unset; a display of the test's own cannot vanish under it.
    env["DISPLAY"] = host_test.start_xvfb(procs, work)

    ardour = Ardour(procs, "ardour", jack)
    ardour.call("engine", CLIENT)
    ardour.call("create", str(folder), SESSION, RATE)
    ports = ardour.call("ports")
    track_in, track_out = ([f"{CLIENT}:{name}" for name in keyed(ports, key)] for key in ("in", "out"))
    ardour.call("monitor_input")
    bare, _, _ = loop.through(track_in, track_out, "Ardour's track without a plug-in")
    bare_latency = jack.capture_latency(track_out[0])

    ardour.call("insert", fmt.plugin_key(), fmt.vst3)
    check_description(fmt, ardour, latency)
    added = jack.capture_latency(track_out[0]) - bare_latency
    check(added == latency, f"Ardour tells JACK its track is {added} samples later with Halcyra in it")

    # A host preset file carrying a state with a factory preset, then parameters on top.
    labels = keyed(ardour.call("presets"), "preset")
    check(PRESET_LABEL in labels, f"Ardour lists the {fmt.kind} preset file ({labels})")
    preset_index = 0
    from_preset = {pid: p["default"] for pid, p in fmt.info.items()}
    if fmt.vst3:
        # Ardour 7.3's VST3 load_preset holds the plug-in's process lock while it hands
        # the state over, and JUCE 7's setComponentState calls restartComponent, which
        # takes that lock again: Ardour hangs for good. No preset is loaded here.
        print("SKIP loading the .vstpreset: Ardour 7.3 deadlocks in restartComponent under load_preset")
    else:
        ardour.call("load_preset", PRESET_LABEL)
        preset_index = PRESET_INDEX
        from_preset = {pid: host_test.state_parameter(preset_blob, pid) for pid in fmt.order}
        print(f"Ardour's LV2 property controls after loading the preset: {values_of(fmt, ardour)}")
    lua_set(fmt, ardour, SETTINGS)
    expected = from_preset | SETTINGS
    shown = values_of(fmt, ardour)
    check_values(shown, expected if fmt.vst3 else SETTINGS, "Ardour's controls hold the values set through them")

    # Live: the track monitors its input and records it, while the loop plays the test
    # signal into it and records what comes out.
    ardour.call("arm")
    ardour.call("roll")
    live = loop.through(track_in, track_out, "Ardour's track with Halcyra, live")
    take = ardour.call("stop")
    state_args = ["--preset", str(preset_index)] + [a for pid, v in SETTINGS.items() for a in ("--set", f"{pid}={v:g}")]
    _, _, predicted = states.make("ardour", state_args, loop.played)
    _, predicted_db, _ = measure(loop.played, predicted)
    check(all(p < -3.0 for p in predicted_db), f"the settings lower the level offline ({predicted_db} dB)")
    host_test.check_level(live, predicted_db, LIVE_TOLERANCE_DB, bare[0] + latency,
                          "Ardour's track, live, with the preset and the parameters set through Ardour (late by "
                          "the bare track's own delay and Halcyra's latency)")

    if args.part == "playback":
        check_playback(args, fmt, ardour, take, loop, track_in, track_out, state_args, latency, work, env)
        ardour.quit()
        return

    shown_before = values_of(fmt, ardour)
    ardour.call("save")
    saved = saved_state(folder, fmt)
    check_state(saved, expected, preset_index, "the state Ardour saved with the session")
    ardour.quit()

    reopened = Ardour(procs, "ardour-reopened", jack)
    reopened.call("engine", CLIENT)
    reopened.call("open", str(folder), SESSION)
    if fmt.vst3:
        check_values(values_of(fmt, reopened), shown_before, "after reopening, Ardour's controls are as they were")
    else:
        # Ardour keeps the LV2's state, not its property controls: they start at 0 again.
        print(f"Ardour's LV2 property controls after reopening: {values_of(fmt, reopened)}")
    reopened.call("monitor_input")
    again_live = loop.through(track_in, track_out, "the reopened session's track, live")
    host_test.check_level(again_live, live[1], REOPEN_TOLERANCE_DB, bare[0] + latency,
                          "the reopened session sounds as before closing")
    reopened.call("save")
    again = saved_state(folder, fmt)
    check_state(again, {pid: host_test.state_parameter(saved, pid) for pid in fmt.order}, preset_index,
                "after reopening, Halcyra's own state has every parameter it had")
    reopened.quit()


def check_playback(args, fmt, ardour, take, loop, track_in, track_out, state_args, latency, work, env):
    """Automates a step of the input gain on the take, records Ardour playing it back and
    holds that against halcyra-render of the take with the same state and the same step."""
    region = [int(v) for v in keyed(take, "region")[0].split()]
    sources = keyed(take, "source")
    check(len(sources) == 2, f"Ardour recorded a stereo take ({len(sources)} files)")
    take_file = work / "take.wav"
    run(["sox", "-M", *sources, take_file], env)
    offset = offset_in(loop.played, read_wav(take_file, env, work))
    print(f"Ardour recorded a take of {region[1]} samples at {region[0]}; the signal starts {offset} samples in")

    # The step lies inside the steady tone, away from where the host's blocks start.
    step_in_take = offset + host_test.TONE_START + host_test.TONE_LENGTH // 2 + PERIOD // 2 + 17
    ardour.call("automate_step", fmt.control_name(STEP_ID), (region[0] + step_in_take) / RATE,
                fmt.to_control(STEP_ID, SETTINGS[STEP_ID]), fmt.to_control(STEP_ID, STEP_TO))
    at = region[0] + step_in_take
    held = ardour.call("automation", fmt.control_name(STEP_ID), at - PERIOD, at + PERIOD)
    before, after = (float(v.split()[1]) for v in keyed(held, "at"))
    check(abs(before - fmt.to_control(STEP_ID, SETTINGS[STEP_ID])) < 1e-6 and abs(after - fmt.to_control(STEP_ID, STEP_TO)) < 1e-6,
          f"Ardour's automation of {STEP_ID} steps from {before:g} to {after:g} within a period of sample {at}")

    # The loop records the track while Ardour plays the take back from the start; a
    # recording broken by xruns (a loaded machine) has gaps and is made again. So is one that
    # does not match: a starved Ardour can miss audio without any xrun (its disk thread falls
    # behind), while a fault of the plug-in's fails every take the same way.
    what = "Ardour playing the take back"
    rendered = render(args, env, work, take_file, state_args, step_in_take / RATE)
    for attempt in range(1, PLAYBACK_ATTEMPTS + 1):
        recording = concurrent.futures.ThreadPoolExecutor(1).submit(
            loop.record, track_in, track_out, region[1] + PLAYBACK_SLACK, what)
        time.sleep(PLAYBACK_LEAD_SECONDS)
        ardour.call("play_from_start")
        recorded, xruns = recording.result(timeout=120)
        ardour.call("halt")
        if xruns:
            print(f"{what}: {xruns} xrun(s) while recording, attempt {attempt} of {PLAYBACK_ATTEMPTS}")
            continue
        try:
            start = offset_in(rendered, recorded)
            played_back = recorded[start:start + len(rendered)]
            check(len(played_back) == len(rendered),
                  f"the recording holds the whole take ({len(played_back)} of {len(rendered)} samples from {start})")
            compare_playback(played_back, rendered, step_in_take, STEP_EARLY_PERIODS * PERIOD + latency,
                             "Ardour's playback of the take")
            return
        except Failure as failure:
            if attempt == PLAYBACK_ATTEMPTS:
                raise
            print(f"{what}: {failure}, attempt {attempt} of {PLAYBACK_ATTEMPTS}")
    raise Failure(f"{what}: xruns in each of {PLAYBACK_ATTEMPTS} recordings")


def saved_state(folder, fmt):
    """The Halcyra state Ardour saved last with the session."""
    if not fmt.vst3:
        # Each save that finds the state changed writes plugins/ID/stateN/state.ttl.
        ttls = sorted(folder.glob("plugins/*/state*/state.ttl"), key=lambda t: int(t.parent.name[5:]))
        check(len(ttls) > 0, f"Ardour saved the LV2's state ({ttls[-1] if ttls else 'nothing'})")
        text = re.search(r'StateString> "([^"]+)"', ttls[-1].read_text()).group(1)
        return host_test.juce_base64_decode(text)
    # A VST3's state sits in the session file: base64 of a .vstpreset stream whose
    # component chunk is Halcyra's state.
    session = (folder / f"{SESSION}.ardour").read_text()
    chunk = re.search(r"<vst3 [^>]*>.*?<chunk>([^<]+)</chunk>", session, re.S)
    check(chunk is not None, "Ardour saved the VST3's state in the session file")
    stream = base64.b64decode(chunk.group(1))
    start = stream.find(b"VC2!")
    length = int.from_bytes(stream[start + 4:start + 8], "little") if start >= 0 else 0
    return stream[start:start + 8 + length + 1] if start >= 0 else b""


def check_state(blob, expected, preset_index, what):
    check(blob[:4] == b"VC2!", f"{what} is a Halcyra state")
    values = {pid: host_test.state_parameter(blob, pid) for pid in expected}
    # The automated parameter holds whichever side of its step the transport stood on.
    tolerated = {STEP_ID: (SETTINGS[STEP_ID], STEP_TO)}
    wrong = {pid: (values[pid], v) for pid, v in expected.items()
             if values[pid] is None or (abs(values[pid] - v) > 1e-3 and values[pid] not in tolerated.get(pid, ()))}
    check(not wrong, f"{what}: every parameter as set (differing as (saved, expected): {wrong})")
    preset = re.search(rb'<Parameters[^>]* preset="(\d+)"', blob)
    check(preset is not None and int(preset.group(1)) == preset_index,
          f"{what}: factory preset index {preset and int(preset.group(1))}, expected {preset_index}")


def compare_playback(played, expected, step, early, what):
    # Nothing Halcyra's limiter lets through comes near full scale here, let alone past it.
    wild = np.argwhere(~np.isfinite(played) | (np.abs(played) > 1.0))
    check(len(wild) == 0, f"{what}: every sample is audio ({len(wild)} are not, first at (sample, channel) "
                          f"{wild[:6].tolist()}, largest {np.nanmax(np.abs(played)):.3g})")
    n = min(len(played), len(expected))
    check(abs(len(played) - len(expected)) <= 1, f"{what}: {len(played)} samples, expected {len(expected)}")
    difference = np.abs(played[:n].astype(np.float64) - expected[:n])
    difference[step - early:step + STEP_SETTLE] = 0
    check(float(difference.max()) < PLAYBACK_TOLERANCE,
          f"{what} matches sample by sample away from the step (largest difference {difference.max():.2e})")
    tone_before = (step - RATE // 4, step - early)
    tone_after = (step + STEP_SETTLE, step + STEP_SETTLE + RATE // 8)
    for name, window in (("before", tone_before), ("after", tone_after)):
        got, want = levels(played, window), levels(expected, window)
        check(all(abs(g - w) < LEVEL_TOLERANCE_DB for g, w in zip(got, want)),
              f"{what}: the tone {name} the step at {got.round(3)} dB, expected {want.round(3)} dB")
    drop = levels(played, tone_before) - levels(played, tone_after)
    check(all(d > 1.0 for d in drop), f"{what}: the automated step lowers the tone ({drop.round(3)} dB)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host", choices=["lv2", "vst3"])
    parser.add_argument("--part", choices=["session", "playback"], default="session",
                        help="session: description, parameters, live sound, save and reopen; "
                             "playback: the take played back with automation, against halcyra-render")
    args = host_test.parse_args(parser, ["lv2-bundle", "vst3-bundle", "jack-loop", "host-state", "renderer"])
    # Ardour's dropped client is found at the statement where it happens, so a run it spoils
    # ends within seconds, and it is common enough on a small machine to allow more runs.
    return host_test.run_test(f"ardour-{args.host}-{args.part}", test_ardour, args, runs=ARDOUR_RUNS)


if __name__ == "__main__":
    sys.exit(main())
