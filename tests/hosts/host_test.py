#!/usr/bin/env python3
"""Halcyra in hosts it did not write, on a JACK server with its dummy driver.

    host_test.py lv2|standalone --lv2-bundle DIR --standalone EXE --jack-loop EXE
                 --host-state EXE --renderer EXE

lv2:        the bundle in jalv: ports, groups, the 41 parameters and the latency the host
            sees; unity after the latency; a parameter set through the host changes the
            sound; a state saved by jalv.gtk3 restores the same sound in jalv.
standalone: the framework's standalone wrapper under Xvfb, on JACK through a prepared
            settings file: unity after the latency with defaults; a compressing state in
            the settings file lowers the level as an offline render predicts; the state
            is written back when the window is closed.

Exit 0 pass, 1 fail, 77 skip (a host tool is missing). Every process started here is
ended by its id, and dies with this script even when it is killed.
"""

import argparse
import ctypes
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path

SKIP = 77
URI = "http://veldarion.audio/plugins/halcyra"
RATE = 48000
PERIOD = 256
DUMMY_CYCLE_USEC = 3 * PERIOD * 1000000 // RATE
SOURCE_DIR = Path(__file__).resolve().parents[2]

# Levels are compared in dB. A pass-through (defaults, or the input gain alone) is exact
# up to the half-band filters' passband ripple, far below 0.05 dB at 1 kHz. A compressed
# tone may differ from the offline render by the envelope's ripple inside the measuring
# window and by where the host's blocks fall; 0.5 dB allows for that and is still a
# tenth of the 6 dB the state's input gain alone removes.
UNITY_TOLERANCE_DB = 0.05
STATE_TOLERANCE_DB = 0.5
INPUT_CUT_DB = -6.0
COMPRESSING_PRESET = 1  # "Drum Smash 30%"

# jalv.gtk3's generic controls (Debian 12's GTK theme): one row per control.
GTK_VALUE_FIELD_X = 235
GTK_FIRST_ROW_Y = 42
GTK_ROW_PITCH = 36
GTK_CAPTURES = 4  # measurements after the value is typed, before it counts as missed


class Skip(Exception):
    pass


class Failure(Exception):
    pass


# Runs of a test whose JACK server stalled, in all (a stall found at once costs seconds).
RUNS_AFTER_STALLS = 3


class Stalled(Failure):
    """The JACK server stopped running its cycles or taking requests, or dropped a host's
    client (a host holding up a synchronous server, a starved machine): the test starts again
    from scratch on a new server (run_in_work_folder)."""


def require_tools(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (scripts/install-deps.sh installs the host tools)")


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok:", message)


try:
    import numpy as np
except ImportError:
    np = None


# ---------------------------------------------------------------------------------------
# Processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Processes:
    """Starts children and ends each of them by its id."""

    def __init__(self, env, logs):
        self.env = env
        self.logs = logs
        self.started = []

    def start(self, name, argv, stdin=subprocess.DEVNULL, stdout=None, cwd=None, env=None, pass_fds=(),
              quit=None):
        """quit, when given, asks the child to end by itself (a JACK client killed outright
        can hold up a synchronous server, which then ignores SIGTERM)."""
        log = open(self.logs / f"{name}.log", "w")
        proc = subprocess.Popen(argv, stdin=stdin, stdout=stdout if stdout is not None else log,
                                stderr=log, cwd=cwd, env=env or self.env, pass_fds=pass_fds,
                                preexec_fn=_die_with_parent)
        proc.name = name
        proc.quit = quit
        self.started.append(proc)
        return proc

    def stop(self, proc, grace=5.0):
        if proc.poll() is None and proc.quit is not None:
            try:
                proc.quit(proc)
                proc.wait(grace)
            except (OSError, subprocess.TimeoutExpired):
                pass
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(grace)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(grace)

    def stop_all(self):
        for proc in reversed(self.started):
            try:
                self.stop(proc)
            except Exception as error:  # keep ending the others
                print(f"could not end {proc.name} (pid {proc.pid}): {error}")


def wait_until(predicate, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")


def run(argv, env, timeout=20, cwd=None):
    try:
        result = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{argv[0]} did not finish within {timeout} s")
    if result.returncode != 0:
        raise Failure(f"{' '.join(map(str, argv))} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


class LineReader:
    """Collects a child's standard output on a thread, so reading it can time out."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, args=(stream,), daemon=True).start()

    def _pump(self, stream):
        for line in stream:
            self.lines.put(line.decode("utf-8", "replace").rstrip("\n"))

    def collect(self, predicate, count, timeout, what):
        found = []
        deadline = time.monotonic() + timeout
        while len(found) < count:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise Failure(f"timed out after {timeout:.0f} s waiting for {what} ({len(found)} of {count})")
            try:
                line = self.lines.get(timeout=remaining)
            except queue.Empty:
                continue
            if predicate(line):
                found.append(line)
        return found


# ---------------------------------------------------------------------------------------
# JACK

class Jack:
    def __init__(self, procs, env):
        self.procs = procs
        self.env = env

    def start(self):
        # Synchronous mode, and a dummy driver asked to wait three periods a cycle: it then
        # runs cycles of three periods (768 frames every 16 ms, in real time), long enough
        # that a loaded machine (a test suite running in parallel) finishes each in time, so
        # captures stay whole. The sound does not depend on the wall clock.
        self.server = self.procs.start("jackd", ["jackd", "-S", "-t", "5000", "-n", self.env["JACK_DEFAULT_SERVER"],
                                                 "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD), "-w",
                                                 str(DUMMY_CYCLE_USEC)])
        self.wait_for_ports(["system:playback_1"], "the JACK server")

    def stop(self):
        self.procs.stop(self.server)

    def ports(self):
        """The server's ports; empty while jack_lsp cannot reach it (it retries in callers)."""
        try:
            result = subprocess.run(["jack_lsp"], env=self.env, capture_output=True, text=True, timeout=5)
        except subprocess.TimeoutExpired:
            return []
        return result.stdout.split() if result.returncode == 0 else []

    def wait_for_ports(self, names, what, timeout=20):
        try:
            wait_until(lambda: all(n in self.ports() for n in names), timeout, f"the ports of {what}")
        except Failure as failure:
            raise Failure(f"{failure}; the server has {' '.join(self.ports())}")

    def log_lines(self):
        try:
            return (self.procs.logs / "jackd.log").read_text(errors="replace").splitlines()
        except OSError:
            return []

    def late_cycles(self):
        """How many cycles the server has logged as run late or waited out so far."""
        return sum(1 for line in self.log_lines() if "XRun" in line or "LockedTimedWait error" in line)

    def dropped_a_client(self):
        """Whether the server has read garbled requests (and so dropped a client, whose ports
        are then gone)."""
        return any("Unknown request" in line or "CheckRead error" in line for line in self.log_lines())

    def connect(self, source, destination):
        """Connects two ports. An attempt whose answer came too late may still have made the
        connection, and jack_connect refuses one that exists: that counts as connected."""
        said = []

        def connected():
            try:
                result = subprocess.run(["jack_connect", source, destination], env=self.env,
                                        capture_output=True, text=True, timeout=5)
            except subprocess.TimeoutExpired:
                said[:] = ["no answer within 5 s"]
                return self.connected(source, destination)
            said[:] = [(result.stderr or result.stdout).strip()]
            return result.returncode == 0 or self.connected(source, destination)

        try:
            wait_until(connected, 10, f"jack_connect {source} {destination}", interval=0.3)
        except Failure as failure:
            message = f"{failure} (it said: {said[0] if said else 'nothing'})"
            real_port_missing = "not a valid port" in message and not self.dropped_a_client()
            raise (Failure if real_port_missing else Stalled)(message)

    def connected(self, source, destination):
        try:
            result = subprocess.run(["jack_lsp", "-c", source], env=self.env, capture_output=True, text=True,
                                    timeout=5)
        except subprocess.TimeoutExpired:
            return False
        return destination in (line.strip() for line in result.stdout.splitlines()[1:])

    def playback_latency(self, port):
        return self._latency(port, "playback")

    def capture_latency(self, port):
        return self._latency(port, "capture")

    def _latency(self, port, direction):
        def query():
            result = subprocess.run(["jack_lsp", "-l", port], env=self.env, capture_output=True, text=True,
                                    timeout=5)
            return re.search(rf"port {direction} latency = \[ (\d+) (\d+) \]", result.stdout)
        return int(wait_until(query, 10, f"jack_lsp to show the {direction} latency of {port}").group(1))


# ---------------------------------------------------------------------------------------
# The signal and its measurement

NOISE_START, NOISE_LENGTH = 2000, RATE // 4
TONE_START, TONE_LENGTH = NOISE_START + NOISE_LENGTH + RATE // 10, RATE
TONE_FREQUENCY = 1000.0
AMPLITUDES = (0.25, 0.125)  # left, right: a swap of channels shows as 6 dB
TOTAL_FRAMES = TONE_START + TONE_LENGTH + RATE // 5
MAX_DELAY = 4096
# The steady part of the tone: compressors have settled, and the tone is still on.
STEADY = (TONE_START + TONE_LENGTH // 2, TONE_START + TONE_LENGTH - PERIOD * 4)


def test_signal():
    """Independent noise bursts (for the delay), then a tone (for the level)."""
    rng = np.random.default_rng(8)
    channels = []
    for amplitude in AMPLITUDES:
        x = np.zeros(TOTAL_FRAMES)
        x[NOISE_START:NOISE_START + NOISE_LENGTH] = rng.standard_normal(NOISE_LENGTH) * amplitude * 0.4
        t = np.arange(TONE_LENGTH) / RATE
        x[TONE_START:TONE_START + TONE_LENGTH] = amplitude * np.sin(2 * np.pi * TONE_FREQUENCY * t)
        channels.append(x)
    return np.stack(channels, 1).astype(np.float32)


def measure(played, recorded):
    """Delay in samples (from the noise) and the steady tone's gain in dB, per channel."""
    delays, gains, errors = [], [], []
    for ch in range(2):
        x = played[:, ch].astype(np.float64)
        y = recorded[:, ch].astype(np.float64)
        n = 1 << int(np.ceil(np.log2(len(x) + len(y))))
        correlation = np.fft.irfft(np.fft.rfft(y, n) * np.conj(np.fft.rfft(x, n)), n)
        delay = int(np.argmax(correlation[:MAX_DELAY]))
        a, b = STEADY
        reference, output = x[a:b], y[a + delay:b + delay]
        rms_in = np.sqrt(np.mean(reference ** 2))
        rms_out = np.sqrt(np.mean(output ** 2))
        delays.append(delay)
        gains.append(20 * np.log10(max(rms_out, 1e-12) / rms_in))
        errors.append(float(np.max(np.abs(output - reference))))
    return delays, gains, errors


def describe(delays, gains):
    return (f"delay {delays[0]}/{delays[1]} samples, level {gains[0]:+.3f}/{gains[1]:+.3f} dB "
            f"(left/right)")


class Loop:
    """Plays the test signal into a host's inputs and records its outputs."""

    def __init__(self, procs, jack, tool, work):
        self.procs, self.jack, self.tool, self.work = procs, jack, tool, work
        self.played = test_signal()
        self.play_file = work / "play.f32"
        self.played.tofile(self.play_file)
        self.runs = 0

    def through(self, inputs, outputs, what, attempts=4):
        """Measures the host; a capture broken by xruns (a loaded machine) is repeated."""
        stalls = 0
        for attempt in range(1, attempts + 1):
            try:
                recorded, xruns = self._capture(inputs, outputs, what)
            except Failure as failure:
                # A player that JACK never ran (a stalled cycle on a loaded machine) is
                # tried again like a capture broken by xruns, but a server that stays stuck
                # is given up on soon, so the test can start over on a new one.
                stalls += isinstance(failure, Stalled)
                if attempt == attempts or stalls == 2:
                    raise
                print(f"{what}: {failure}; attempt {attempt} of {attempts}")
                continue
            if xruns == 0:
                break
            print(f"{what}: {xruns} xrun(s) while capturing, attempt {attempt} of {attempts}")
        else:
            print(f"{what}: xruns in each of {attempts} captures; the last one is measured as it is")
        delays, gains, errors = measure(self.played, recorded)
        print(f"{what}: {describe(delays, gains)}")
        return delays, gains, errors

    def record(self, inputs, outputs, frames, what):
        """Plays the test signal into the inputs and returns FRAMES of the outputs as they
        come, with the number of xruns while recording (a capture with xruns has gaps)."""
        return self._capture(inputs, outputs, what, frames)

    def _capture(self, inputs, outputs, what, frames=TOTAL_FRAMES + MAX_DELAY):
        self.runs += 1
        name = f"hxloop{self.runs}"
        out_file = self.work / f"{name}.f32"
        # Closing its input lets the player leave the server before it exits.
        proc = self.procs.start(name, [self.tool, name, str(self.play_file), str(frames),
                                       str(out_file), "30"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, quit=lambda p: p.stdin.close())
        try:
            reader = LineReader(proc.stdout)
            try:
                reader.collect(lambda line: line == "ready", 1, 30, f"the player for {what}")
            except Failure as failure:
                raise Stalled(str(failure))
            for ch in range(2):
                self.jack.connect(f"{name}_play:out_{ch + 1}", inputs[ch])
                self.jack.connect(outputs[ch], f"{name}_rec:in_{ch + 1}")
            late_cycles = self.jack.late_cycles()
            proc.stdin.write(b"go\n")
            proc.stdin.flush()
            try:
                code = proc.wait(60)
            except subprocess.TimeoutExpired:
                raise Failure(f"the player for {what} did not finish")
            if code != 0:
                raise Failure(f"the player for {what} failed; see {self.work}/logs/{name}.log")
        except Failure:
            self.procs.stop(proc)
            raise
        report = reader.collect(lambda line: line.startswith("xruns "), 1, 5, "the player's xrun count")
        # A cycle the server ran late may reach the player's count too late or not at all.
        xruns = max(int(report[0].split()[1]), self.jack.late_cycles() - late_cycles)
        return np.fromfile(out_file, np.float32).reshape(-1, 2), xruns


def check_unity(result, latency, what):
    delays, gains, errors = result
    check(delays == [latency, latency], f"{what}: the output is late by the reported {latency} samples "
                                        f"(measured {delays})")
    check(all(abs(g) < UNITY_TOLERANCE_DB for g in gains), f"{what}: the tone passes at unity ({gains})")
    check(max(errors) < 1e-3, f"{what}: the tone's waveform is unchanged (largest error {max(errors):.2e})")


def check_level(result, expected_db, tolerance, latency, what):
    delays, gains, _ = result
    check(delays == [latency, latency], f"{what}: still {latency} samples late (measured {delays})")
    check(all(abs(g - e) < tolerance for g, e in zip(gains, expected_db)),
          f"{what}: level {gains} dB, expected {expected_db} dB within {tolerance} dB")


# ---------------------------------------------------------------------------------------
# States and predictions

def parameter_ids():
    text = (SOURCE_DIR / "source/processor/ParameterIds.h").read_text()
    return re.findall(r'inline constexpr const char\* \w+ = "(\w+)";', text)


def juce_base64_decode(text):
    """The framework's memory-block text: "SIZE." then 6 bits a character, lowest first."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, _, chars = text.strip().partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= alphabet.index(c) << (6 * i)
    return bits.to_bytes(int(size) + 8, "little")[:int(size)]


def state_parameter(blob, parameter):
    match = re.search(rf'<PARAM id="{parameter}" value="([^"]+)"', blob.decode("utf-8", "replace"))
    return float(match.group(1)) if match else None


class States:
    def __init__(self, tool, renderer, work, env):
        self.tool, self.renderer, self.work, self.env = tool, Path(renderer), work, env

    def latency(self):
        return int(re.search(r"latency (\d+)", run([self.tool], self.env)).group(1))

    def make(self, name, args, played):
        """Writes a state (settings text and raw blob) and renders the signal through it."""
        text, raw = self.work / f"{name}.txt", self.work / f"{name}.state"
        rendered = self.work / f"{name}-render.f32"
        played.tofile(self.work / "render-in.f32")
        run([self.tool, *args, "--settings-text", text, "--raw", raw,
             "--render", self.work / "render-in.f32", rendered], self.env, timeout=60)
        return text.read_text().strip(), raw, np.fromfile(rendered, np.float32).reshape(-1, 2)

    def render_offline(self, raw, played):
        """The level halcyra-render predicts for the state, or None while it is not built."""
        if not self.renderer.exists():
            print(f"SKIP comparison with halcyra-render: {self.renderer} is not built yet")
            return None
        if shutil.which("sox") is None:
            print("SKIP comparison with halcyra-render: sox is not installed to convert its files")
            return None
        f32 = ["-t", "raw", "-e", "floating-point", "-b", "32", "-L", "-r", str(RATE), "-c", "2"]
        wav_in, wav_out, f32_out = self.work / "offline-in.wav", self.work / "offline-out.wav", self.work / "offline.f32"
        played.tofile(self.work / "offline-in.f32")
        run(["sox", *f32, self.work / "offline-in.f32", "-e", "floating-point", "-b", "32", wav_in], self.env)
        run([self.renderer, "--state-in", raw, wav_in, wav_out], self.env, timeout=120)
        run(["sox", wav_out, *f32, f32_out], self.env)
        return np.fromfile(f32_out, np.float32).reshape(-1, 2)


# ---------------------------------------------------------------------------------------
# X

# Our X servers keep off the low display numbers: a framework process started without
# DISPLAY (the unit tests, halcyra-render --snapshot) falls back to :0, and would attach to
# a test's server there and die when that test ends it.
X_FIRST_DISPLAY = 200


def start_x_server(procs, what, command):
    """Starts an X server on the first free display from X_FIRST_DISPLAY and returns its
    name. command(number, fd) is its command line for that display number, with the file
    descriptor it names the display on once it is ready (-displayfd)."""
    first = X_FIRST_DISPLAY + os.getpid() % 400
    for number in range(first, first + 50):
        if Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
            continue
        read_end, write_end = os.pipe()
        procs.start(f"{what}-{number}", command(number, write_end), pass_fds=(write_end,))
        os.close(write_end)
        named = b""
        deadline = time.monotonic() + 20
        while not named.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what} to name its display")
            chunk = os.read(read_end, 16)
            if not chunk:
                break  # taken meanwhile: the server ended; try the next number
            named += chunk
        os.close(read_end)
        if named.endswith(b"\n"):
            return ":" + named.decode().strip()
    raise Failure(f"found no free X display from :{first} to :{first + 49}")


def start_xvfb(procs, work):
    """An Xvfb for the tests' windows; returns its display name."""
    # No key autorepeat: on a loaded machine a late key release would type a key twice.
    # Tall enough for jalv.gtk3 to show all 41 rows unscrolled, so a row is always at
    # the same place.
    return start_x_server(procs, "xvfb", lambda number, fd: [
        "Xvfb", f":{number}", "-displayfd", str(fd), "-screen", "0", "1600x2000x24", "-nolisten", "tcp",
        "-ardelay", "60000"])


def xdotool(env, *args, timeout=10):
    return run(["xdotool", *args], env, timeout=timeout)


def window_geometry(env, window):
    """The window's X, Y, WIDTH and HEIGHT (and SCREEN), as integers."""
    text = xdotool(env, "getwindowgeometry", "--shell", window)
    return {key: int(value) for key, value in re.findall(r"(\w+)=(\d+)", text)}


def find_window(env, title, timeout=30):
    """A mapped window with this title, once it can take the keyboard focus."""
    def search():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                                env=env, capture_output=True, text=True, timeout=5)
        return result.stdout.split()[:1]
    return wait_until(search, timeout, f"the window \"{title}\"")[0]


def focus_window(env, window, timeout=10):
    def focus():
        return subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True,
                              timeout=5).returncode == 0
    wait_until(focus, timeout, f"the keyboard focus on window {window}", interval=0.2)


# ---------------------------------------------------------------------------------------
# LV2 in jalv

def lv2_ports(env):
    """The ports lv2info lists, read from the bundle's TTL: index -> attributes."""
    text = run(["lv2info", URI], env)
    check(re.search(r"Has latency:\s+yes", text) is not None, "lv2info: the plugin reports its latency")
    ports = {}
    for block in re.split(r"\n\tPort ", text)[1:]:
        index = int(block.split(":", 1)[0])
        ports[index] = {
            "types": set(re.findall(r"#(\w+Port)\b", block)),
            "symbol": re.search(r"Symbol:\s+(\S+)", block).group(1),
            "group": (re.search(r"Group:\s+\S+:(\w+)", block) or [None, None])[1],
            "optional": "connectionOptional" in block,
            "reports_latency": "reportsLatency" in block,
        }
    return ports


def group_names(bundle):
    text = (bundle / "dsp.ttl").read_text()
    return dict(re.findall(r'plug:(\w+)\s+a pg:\w+Group ;\s+lv2:name "([^"]+)"', text))


def check_lv2_description(env, bundle):
    ports = lv2_ports(env)
    groups = group_names(bundle)

    def audio(direction):
        return [p for _, p in sorted(ports.items()) if {"AudioPort", direction} <= p["types"]]

    inputs, outputs = audio("InputPort"), audio("OutputPort")
    by_group = {}
    for p in inputs + outputs:
        by_group.setdefault(groups.get(p["group"]), []).append(p)
    check(len(by_group.get("Input", [])) == 2 and not any(p["optional"] for p in by_group["Input"]),
          "lv2info: a stereo main input \"Input\"")
    check(len(by_group.get("Sidechain", [])) == 2 and all(p["optional"] for p in by_group["Sidechain"]),
          "lv2info: an optional stereo input \"Sidechain\"")
    check(len(by_group.get("Output", [])) == 2 and len(outputs) == 2, "lv2info: a stereo output \"Output\"")
    check(len(inputs) == 4, f"lv2info: four audio inputs in all ({[p['symbol'] for p in inputs]})")
    check(any(p["reports_latency"] and "OutputPort" in p["types"] for p in ports.values()),
          "lv2info: a latency output port")
    return [p["symbol"] for p in inputs], [p["symbol"] for p in outputs]


class Jalv:
    """The console jalv, its commands on a pipe kept open."""

    def __init__(self, procs, jack, name, extra=()):
        self.name = name
        self.proc = procs.start(name, ["stdbuf", "-oL", "jalv", "-x", "-n", name, *extra, URI],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.reader = LineReader(self.proc.stdout)
        jack.wait_for_ports([f"{name}:audio_out_2"], name)

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def controls(self, expected):
        self.send("controls")
        pattern = re.compile(r"^(?:> )*(\S+) = (\S+)$")
        lines = self.reader.collect(lambda l: pattern.match(l), expected, 20, "jalv's list of controls")
        return [pattern.match(l).group(1) for l in lines]


def gtk_window_laid_out(env, window, least_height, timeout=30):
    """The window's geometry once it is tall enough and has kept its size for half a second."""
    last = {}

    def settled():
        nonlocal last
        now, before = window_geometry(env, window), last
        last = now
        return now if now == before and now["HEIGHT"] >= least_height else None
    return wait_until(settled, timeout, f"window {window} to lay out its rows", interval=0.5)


def save_state_with_jalv_gtk(procs, jack, env, work, input_row, loop, inputs, outputs, latency, attempts=3):
    """jalv.gtk3's generic controls: type the input gain, hear it, then File > Save."""
    display = start_xvfb(procs, work)
    genv = dict(env, DISPLAY=display)
    for attempt in range(1, attempts + 1):
        name = f"hxjalvgtk{attempt}"
        gtk = procs.start(name, ["jalv.gtk3", "-g", "-x", "--jack-name", name, URI], cwd=work, env=genv)
        jack.wait_for_ports([f"{name}:audio_out_2"], name)
        window = find_window(genv, "Halcyra")
        focus_window(genv, window)
        # The controls are listed one row each in the order jalv lists them; a click puts
        # the keyboard into the value field of the input gain's row. The window must have
        # its full height first: a loaded machine lays the rows out late.
        geometry = gtk_window_laid_out(genv, window, GTK_FIRST_ROW_Y + GTK_ROW_PITCH * (input_row + 1))
        x = geometry["X"] + GTK_VALUE_FIELD_X
        y = geometry["Y"] + GTK_FIRST_ROW_Y + GTK_ROW_PITCH * input_row
        xdotool(genv, "mousemove", str(x), str(y), "click", "--repeat", "3", "1")
        xdotool(genv, "type", "--", f"{INPUT_CUT_DB:g}")
        xdotool(genv, "key", "Return")
        # A starved toolkit takes the keys late, so the value can reach the plug-in during a
        # capture or after it: measure until the level is the typed one or stays put.
        for _ in range(GTK_CAPTURES):
            time.sleep(0.5)
            if shutil.which("import"):
                run(["import", "-window", "root", work / f"{name}.png"], genv)
            result = loop.through([f"{name}:{s}" for s in inputs], [f"{name}:{s}" for s in outputs],
                                  "jalv.gtk3 with the input gain typed in")
            reached = all(abs(g - INPUT_CUT_DB) < UNITY_TOLERANCE_DB for g in result[1])
            if reached:
                break
        if reached or attempt == attempts:
            break
        print(f"the typed value did not reach the input gain (see {work}/{name}.png); attempt {attempt} of {attempts}")
        procs.stop(gtk)
    check_level(result, [INPUT_CUT_DB] * 2, UNITY_TOLERANCE_DB, latency,
                "jalv.gtk3 with the input gain typed in its generic controls")

    folder = work / "jalv-state"
    xdotool(genv, "key", "ctrl+s")
    dialog = find_window(genv, "Save State")
    focus_window(genv, dialog)
    xdotool(genv, "type", "--", str(folder))

    # The first Return may only close the name field's completion.
    def saved():
        if (folder / "state.ttl").exists():
            return True
        subprocess.run(["xdotool", "key", "--window", dialog, "Return"], env=genv, timeout=5,
                       capture_output=True)
        return False
    wait_until(saved, 15, "jalv.gtk3 to save its state", interval=1.0)
    time.sleep(0.5)
    procs.stop(gtk)
    ttl = (folder / "state.ttl").read_text()
    check("StateString" in ttl, f"jalv.gtk3 saved the plugin's own state into {folder}/state.ttl")
    return folder


def test_lv2(args, work, env, procs):
    require_tools("jackd", "jack_lsp", "jack_connect", "jalv", "jalv.gtk3", "lv2info", "stdbuf", "Xvfb", "xdotool")
    bundle = Path(args.lv2_bundle)
    if not (bundle / "manifest.ttl").exists():
        raise Failure(f"no LV2 bundle at {bundle}")
    (work / "lv2").mkdir()
    (work / "lv2" / "Halcyra.lv2").symlink_to(bundle)
    env["LV2_PATH"] = str(work / "lv2")

    inputs, outputs = check_lv2_description(env, bundle)
    latency = States(args.host_state, args.renderer, work, env).latency()
    print(f"the processor reports {latency} samples at {RATE} Hz")

    jack = Jack(procs, env)
    jack.start()
    loop = Loop(procs, jack, args.jack_loop, work)

    jalv = Jalv(procs, jack, "hxjalv")
    ids = parameter_ids()
    symbols = jalv.controls(len(ids))
    check(sorted(s.split("_", 1)[-1] for s in symbols) == sorted(ids),
          f"jalv shows the {len(ids)} parameters as controls")
    input_symbol = next(s for s in symbols if s.split("_", 1)[-1] == "INPUT")
    jack.wait_for_ports([f"hxjalv:{s}" for s in inputs + outputs], "jalv", timeout=10)
    print("ok: jalv gives JACK the main, sidechain and output ports")
    seen = jack.playback_latency(f"hxjalv:{outputs[0]}")
    check(seen == latency, f"jalv passes the plugin's latency to JACK ({seen} samples)")

    host_in = [f"hxjalv:{s}" for s in inputs[:2]]
    host_out = [f"hxjalv:{s}" for s in outputs]
    check_unity(loop.through(host_in, host_out, "jalv, defaults"), latency, "jalv with defaults")

    procs.stop(jalv.proc)

    # Halcyra's parameters reach LV2 hosts as patch properties. The console jalv lists
    # them but its "set" and -c reach control ports only ("no control named ..."), so the
    # parameter is set through jalv.gtk3's generic controls instead.
    folder = save_state_with_jalv_gtk(procs, jack, env, work, symbols.index(input_symbol), loop,
                                      inputs[:2], outputs, latency)
    restored = Jalv(procs, jack, "hxjalvrestored", ["-l", str(folder)])
    check_level(loop.through([f"hxjalvrestored:{s}" for s in inputs[:2]],
                             [f"hxjalvrestored:{s}" for s in outputs], "jalv -l with the saved state"),
                [INPUT_CUT_DB] * 2, UNITY_TOLERANCE_DB, latency, "jalv restoring the state jalv.gtk3 saved")
    procs.stop(restored.proc)


# ---------------------------------------------------------------------------------------
# The standalone wrapper

SETTINGS_TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="{rate}" audioDeviceBufferSize="{period}"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
{state}</PROPERTIES>
"""


def write_settings(path, state_text=None):
    state = f'  <VALUE name="filterState" val="{state_text}"/>\n' if state_text else ""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(SETTINGS_TEMPLATE.format(rate=RATE, period=PERIOD, state=state))


def settings_state(path):
    match = re.search(r'<VALUE name="filterState" val="([^"]+)"', path.read_text())
    return juce_base64_decode(match.group(1)) if match else None


class Standalone:
    PORTS_IN = ["Halcyra:in_1", "Halcyra:in_2"]
    PORTS_OUT = ["Halcyra:out_1", "Halcyra:out_2"]

    def __init__(self, procs, jack, exe, env, name):
        self.procs, self.env = procs, env
        self.proc = procs.start(name, [exe], env=env)
        jack.wait_for_ports(self.PORTS_IN + self.PORTS_OUT, "the standalone", timeout=30)

    def close_window(self):
        """Clicks the close button of the wrapper's own title bar (no window manager runs)."""
        window = find_window(self.env, "Halcyra")
        geometry = window_geometry(self.env, window)
        x = geometry["X"] + geometry["WIDTH"] - 20
        y = geometry["Y"] + 16
        xdotool(self.env, "mousemove", str(x), str(y), "click", "1")
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("the standalone did not quit when its window's close button was clicked")


def test_standalone(args, work, env, procs):
    require_tools("jackd", "jack_lsp", "jack_connect", "Xvfb", "xdotool")
    if not Path(args.standalone).exists():
        raise Failure(f"no standalone at {args.standalone}")
    settings = Path(env["XDG_CONFIG_HOME"]) / "Halcyra.settings"

    states = States(args.host_state, args.renderer, work, env)
    latency = states.latency()
    print(f"the processor reports {latency} samples at {RATE} Hz")

    jack = Jack(procs, env)
    jack.start()
    env["DISPLAY"] = start_xvfb(procs, work)
    loop = Loop(procs, jack, args.jack_loop, work)

    write_settings(settings)
    app = Standalone(procs, jack, args.standalone, env, "standalone-defaults")
    check_unity(loop.through(app.PORTS_IN, app.PORTS_OUT, "standalone, defaults"), latency,
                "standalone with defaults")
    # Quitting as a user does also lets the wrapper close its JACK client; a killed
    # client would hold up the synchronous server.
    app.close_window()

    # Fully wet, with the FET's make-up taken back: the louder channel is squeezed by the
    # FET and both come out lower than they went in.
    state_args = ["--preset", str(COMPRESSING_PRESET), "--set", f"INPUT={INPUT_CUT_DB:g}",
                  "--set", "MIX=100", "--set", "FET_OUTPUT=-12"]
    state_text, raw, rendered = states.make("compressing", state_args, loop.played)
    _, predicted, _ = measure(loop.played, rendered)
    print(f"offline through the same processor: level {predicted[0]:+.3f}/{predicted[1]:+.3f} dB")
    check(all(p < -1.0 for p in predicted), "the compressing state lowers the level offline")

    write_settings(settings, state_text)
    app = Standalone(procs, jack, args.standalone, env, "standalone-state")
    result = loop.through(app.PORTS_IN, app.PORTS_OUT, "standalone, compressing state")
    check_level(result, predicted, STATE_TOLERANCE_DB, latency,
                "standalone with the state from its settings file, against the offline render")
    offline = states.render_offline(raw, loop.played)
    if offline is not None:
        _, predicted_by_renderer, _ = measure(loop.played, offline)
        check(all(abs(g - p) < STATE_TOLERANCE_DB for g, p in zip(result[1], predicted_by_renderer)),
              f"standalone level {result[1]} dB matches halcyra-render's {predicted_by_renderer} dB "
              f"within {STATE_TOLERANCE_DB} dB")

    settings.unlink()
    app.close_window()
    check(settings.exists(), f"closing the window writes {settings}")
    blob = settings_state(settings)
    check(blob is not None and blob[:4] == b"VC2!", "the settings hold the plugin state")
    check(state_parameter(blob, "INPUT") == INPUT_CUT_DB, "the saved state keeps the input gain it was given")


# ---------------------------------------------------------------------------------------

def parse_args(parser, paths):
    """Adds a required option for each path and --keep, parses, and makes the paths absolute."""
    for option in paths:
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    for option in paths:
        name = option.replace("-", "_")
        setattr(args, name, str(Path(getattr(args, name)).resolve()))
    return args


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host", choices=["lv2", "standalone"])
    args = parse_args(parser, ["lv2-bundle", "standalone", "jack-loop", "host-state", "renderer"])
    return run_test(args.host, {"lv2": test_lv2, "standalone": test_standalone}[args.host], args)


def run_test(host, test, args, runs=RUNS_AFTER_STALLS):
    """Runs test(args, work, env, procs) through run_in_work_folder, keeping the folder when
    --keep was given."""
    return run_in_work_folder(host, lambda work, env, procs: test(args, work, env, procs), keep=args.keep,
                              runs=runs)


def run_in_work_folder(label, test, keep=False, env_extra=None, runs=RUNS_AFTER_STALLS):
    """Runs test(work, env, procs) in a fresh work folder that is its HOME, with a JACK
    server name of its own; prints the verdict and returns the exit code. Every process it
    started is ended by its id; the folder stays when the test fails or keep is set. A test
    whose JACK server stalled is run again from the start, in a new folder on a new server,
    up to `runs` runs in all."""
    def on_signal(number, _frame):
        raise SystemExit(f"stopped by signal {number}")
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)

    for run_number in range(1, runs + 1):
        code, stalled = _run_once(label, test, keep, env_extra, last_run=run_number == runs)
        if not stalled:
            return code
        print(f"{label}: the JACK server stalled; the test starts again on a new one "
              f"(run {run_number} of {runs})")
    return code


def _run_once(label, test, keep, env_extra, last_run):
    """One run of run_in_work_folder's test: (exit code, whether it ended in a stall that
    may be tried again)."""
    name = re.sub(r"\W+", "-", label)
    work = Path(tempfile.mkdtemp(prefix=f"halcyra-{name}-"))
    (work / "logs").mkdir()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "LV2_PATH", "JACK_DEFAULT_SERVER")}
    # One server name per test, not per run: libjack's registry holds eight servers and frees
    # the entry of a server that died without ending cleanly only when a server of the same
    # name starts again. The JACK lock keeps two runs of one test from meeting.
    env.update(HOME=str(work), XDG_CONFIG_HOME=str(work / ".config"), JACK_NO_AUDIO_RESERVATION="1",
               JACK_DEFAULT_SERVER=f"halcyra-{name}", **(env_extra or {}))
    procs = Processes(env, work / "logs")
    code, stalled = 1, False
    try:
        if np is None:
            raise Skip(f"numpy is not available to {sys.executable} (Debian: python3-numpy)")
        test(work, env, procs)
        print(f"{label}: all checks passed")
        code = 0
    except Skip as reason:
        print(f"SKIP {label}: {reason}")
        code = SKIP
    except Stalled as failure:
        print(f"{'FAIL' if last_run else 'STALLED'} {label}: {failure}\nlogs in {work}/logs")
        print_server_log(work / "logs" / "jackd.log")
        keep, stalled = True, not last_run
    except Failure as failure:
        print(f"FAIL {label}: {failure}\nlogs in {work}/logs")
        keep = True
    except Exception:  # a host that died under us: keep what it left
        traceback.print_exc()
        print(f"FAIL {label}: an unexpected error\nlogs in {work}/logs")
        keep = True
    finally:
        procs.stop_all()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    return code, stalled


def print_server_log(path, lines=12):
    """The end of the JACK server's log, which names a client that held up its cycles."""
    try:
        tail = path.read_text(errors="replace").splitlines()[-lines:]
    except OSError:
        return
    print(f"the last {len(tail)} lines of {path.name}:")
    for line in tail:
        print(f"  {line}")


if __name__ == "__main__":
    sys.exit(main())
