#!/usr/bin/env python3
"""End-to-end tests of halcyra-render.

usage: render_tool_test.py PATH/TO/halcyra-render [TestGroup ...]

Writes small audio files, runs the tool on them and checks what it writes, prints and
refuses. Only the standard library is used. Level checks go through INPUT gain, and the
stages are switched out wherever the test is about the tool rather than the sound.
"""

import json
import math
import os
import pty
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from array import array

TOOL = None

# Every stage and section out: what is left is the oversampled pipeline and its latency.
NEUTRAL = [
    "SAT_BYPASS=1", "FET_BYPASS=1", "OPTO_BYPASS=1", "PRE_WIDTH_BYPASS=1",
    "POST_WIDTH_BYPASS=1", "ZAP_ON=0", "VOL_MATCH=0", "LIMIT_ON=0", "MIX=100", "OUTPUT=0",
]


def neutral_args():
    args = []
    for setting in NEUTRAL:
        args += ["--set", setting]
    return args


# ---------------------------------------------------------------------------
# Audio files


def write_wav(path, channels, rate, bits=32):
    """channels: list of sample lists; bits 32 writes IEEE float, 16 writes PCM."""
    frames = len(channels[0])
    count = len(channels)
    if bits == 32:
        data = array("f", [channels[c][i] for i in range(frames) for c in range(count)])
        tag = 3
    else:
        data = array("h", [max(-32768, min(32767, int(round(channels[c][i] * 32767))))
                           for i in range(frames) for c in range(count)])
        tag = 1
    if sys.byteorder != "little":
        data.byteswap()
    payload = data.tobytes()
    block_align = count * bits // 8
    fmt = struct.pack("<HHIIHH", tag, count, int(rate), int(rate) * block_align, block_align, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(payload)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(payload)) + payload)


def extended80(value):
    """An IEEE 754 80-bit extended float, as AIFF stores its sample rate."""
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value * (1 << (63 - exponent)))
    return struct.pack(">HQ", exponent + 16383, mantissa)


def write_aiff16(path, channels, rate):
    frames = len(channels[0])
    count = len(channels)
    data = array("h", [max(-32768, min(32767, int(round(channels[c][i] * 32767))))
                       for i in range(frames) for c in range(count)])
    if sys.byteorder != "big":
        data.byteswap()
    payload = data.tobytes()
    comm = struct.pack(">hIh", count, frames, 16) + extended80(rate)
    ssnd = struct.pack(">II", 0, 0) + payload
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", 4 + 8 + len(comm) + 8 + len(ssnd)) + b"AIFF")
        f.write(b"COMM" + struct.pack(">I", len(comm)) + comm)
        f.write(b"SSND" + struct.pack(">I", len(ssnd)) + ssnd)


def read_wav(path):
    """Returns (rate, format tag, bits, channels as lists of floats)."""
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[0:4] == b"RIFF" and blob[8:12] == b"WAVE", "not a RIFF WAVE file"
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        kind, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt = body
        elif kind == b"data":
            data = body
        pos += 8 + size + (size & 1)
    tag, count, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE:
        tag = struct.unpack("<H", fmt[24:26])[0]
    assert tag == 3 and bits == 32, "expected 32-bit float, got tag %d, %d bits" % (tag, bits)
    samples = array("f")
    samples.frombytes(data[:len(data) - len(data) % 4])
    if sys.byteorder != "little":
        samples.byteswap()
    frames = len(samples) // count
    return rate, tag, bits, [list(samples[c::count][:frames]) for c in range(count)]


def sine(frequency, rate, frames, amplitude, phase=0.0):
    return [amplitude * math.sin(2 * math.pi * frequency * i / rate + phase) for i in range(frames)]


def impulse(frames, at, value=0.5):
    s = [0.0] * frames
    s[at] = value
    return s


def rms(s, start=0, end=None):
    part = s[start:end]
    return math.sqrt(sum(x * x for x in part) / len(part)) if part else 0.0


def db(x):
    return 20 * math.log10(max(x, 1e-12))


def argmax_abs(s):
    return max(range(len(s)), key=lambda i: abs(s[i]))


# ---------------------------------------------------------------------------
# Running the tool


def run(*args, stderr=subprocess.PIPE, cwd=None):
    return subprocess.run([TOOL] + [str(a) for a in args], stdout=subprocess.PIPE, stderr=stderr,
                          universal_newlines=True, timeout=240, cwd=cwd)


def info(rate=None):
    result = run("--info", *(["--rate", rate] if rate else []))
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def parse_state(path):
    """The framework's binary XML wrapper: 'VC2!', a little-endian size, the XML text."""
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[:4] == b"VC2!", "no state magic"
    size = struct.unpack("<I", blob[4:8])[0]
    root = ElementTree.fromstring(blob[8:8 + size].rstrip(b"\0").decode("utf-8"))
    return root, {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="halcyra-render-test-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def render(self, *args):
        result = run(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result

    def assertClose(self, a, b, tolerance, what=""):
        self.assertEqual(len(a), len(b), what)
        worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
        self.assertLessEqual(worst, tolerance, what)


# ---------------------------------------------------------------------------


class RoundTrip(ToolTest):
    def test_stereo_float_wav_comes_back_aligned_with_its_channels(self):
        rate, frames = 48000, 24000
        left, right = sine(440, rate, frames, 0.5), sine(1000, rate, frames, 0.25, 1.0)
        write_wav(self.path("in.wav"), [left, right], rate)
        result = self.render(*neutral_args(), self.path("in.wav"), self.path("out.wav"))

        out_rate, tag, bits, out = read_wav(self.path("out.wav"))
        self.assertEqual((out_rate, tag, bits, len(out)), (rate, 3, 32, 2))
        # Only the oversampling filters stand between input and output.
        self.assertClose(out[0][200:-200], left[200:-200], 0.005, "left")
        self.assertClose(out[1][200:-200], right[200:-200], 0.005, "right")

        line = result.stdout.strip()
        self.assertEqual(len(line.splitlines()), 1)
        self.assertIn("0.500 s", line)
        self.assertIn("peak -6.0", line)
        self.assertIn("dBFS", line)
        self.assertIn("compensated", line)

    def test_other_formats_and_mono(self):
        rate, frames = 44100, 8820
        signal = sine(500, rate, frames, 0.5)
        cases = [("pcm16.wav", lambda p: write_wav(p, [signal], rate, bits=16)),
                 ("aiff16.aiff", lambda p: write_aiff16(p, [signal], rate))]
        if shutil.which("sox"):
            def flac(p):
                write_wav(self.path("src.wav"), [signal], rate, bits=16)
                subprocess.run(["sox", self.path("src.wav"), p], check=True)
            cases.append(("flac16.flac", flac))
        for name, write in cases:
            with self.subTest(name):
                write(self.path(name))
                self.render(*neutral_args(), self.path(name), self.path("out.wav"))
                out_rate, _, _, out = read_wav(self.path("out.wav"))
                self.assertEqual((out_rate, len(out), len(out[0])), (rate, 1, frames))
                self.assertClose(out[0][200:-200], signal[200:-200], 0.005)

    def test_metadata_chunks_are_not_read(self):
        # Comments, markers and broadcast text, some claiming far more entries than their
        # bytes hold (the framework's readers would loop over every one): the samples
        # render exactly as from the bare file.
        rate, frames = 48000, 4800
        signal = sine(300, rate, frames, 0.5)
        write_wav(self.path("bare.wav"), [signal], rate, bits=16)
        write_aiff16(self.path("bare.aiff"), [signal], rate)
        with open(self.path("bare.wav"), "rb") as f:
            wav = f.read()
        with open(self.path("bare.aiff"), "rb") as f:
            aiff = f.read()

        def riff(chunk_id, body):
            return chunk_id + struct.pack("<I", len(body)) + body + b"\0" * (len(body) & 1)

        def form(chunk_id, body):
            return chunk_id + struct.pack(">I", len(body)) + body + b"\0" * (len(body) & 1)

        info = riff(b"LIST", b"INFO" + riff(b"ICMT", b"caf\xe9 \xe0\x80\xaf\0"))
        bext = riff(b"bext", b"\xc0\xaf" * 300)
        cue = riff(b"cue ", struct.pack("<I", 0xFFFFFFF0) + b"\xff" * 24)
        fmt_end = 12 + 8 + struct.unpack("<I", wav[16:20])[0]
        body = wav[12:fmt_end] + info + bext + cue + wav[fmt_end:] + info
        with open(self.path("tagged.wav"), "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)

        comt = form(b"COMT", struct.pack(">H", 0xFFFF) + b"\xff" * 40)
        mark = form(b"MARK", struct.pack(">H", 0xFFFF) + b"\xff" * 40)
        comm_end = 12 + 8 + struct.unpack(">I", aiff[16:20])[0]
        body = aiff[12:comm_end] + comt + mark + aiff[comm_end:] + comt
        with open(self.path("tagged.aiff"), "wb") as f:
            f.write(b"FORM" + struct.pack(">I", 4 + len(body)) + b"AIFF" + body)

        for bare, tagged in (("bare.wav", "tagged.wav"), ("bare.aiff", "tagged.aiff")):
            with self.subTest(tagged):
                self.render("--raw", self.path(bare), self.path("a.wav"))
                self.render("--raw", self.path(tagged), self.path("b.wav"))
                with open(self.path("a.wav"), "rb") as a, open(self.path("b.wav"), "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_block_size_does_not_change_the_result(self):
        rate = 48000
        signal = sine(700, rate, 6000, 0.4)
        write_wav(self.path("in.wav"), [signal, signal], rate)
        outputs = []
        for block in ("1", "100", "512", "65536"):
            self.render(*neutral_args(), "--block", block, self.path("in.wav"), self.path("b.wav"))
            outputs.append(read_wav(self.path("b.wav"))[3])
        for other in outputs[1:]:
            self.assertClose(other[0], outputs[0][0], 1e-6)

    def test_replaces_an_existing_output_and_leaves_no_temporary(self):
        write_wav(self.path("in.wav"), [sine(300, 48000, 4800, 0.3)], 48000)
        with open(self.path("out.wav"), "wb") as f:
            f.write(b"old bytes")
        self.render(self.path("in.wav"), self.path("out.wav"))
        self.assertEqual(read_wav(self.path("out.wav"))[0], 48000)
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.wav", "out.wav"])

    def test_progress_only_on_a_terminal_and_for_long_renders(self):
        rate = 8000
        write_wav(self.path("long.wav"), [[0.0] * (rate * 6)], rate)
        write_wav(self.path("short.wav"), [[0.0] * (rate * 2)], rate)

        def stderr_on_terminal(name):
            master, slave = pty.openpty()
            try:
                result = run(self.path(name), self.path("out.wav"), stderr=slave)
                os.close(slave)
                slave = None
                chunks = []
                while True:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    chunks.append(chunk)
                self.assertEqual(result.returncode, 0)
                return b"".join(chunks).decode()
            finally:
                if slave is not None:
                    os.close(slave)
                os.close(master)

        self.assertIn("100%", stderr_on_terminal("long.wav"))
        self.assertNotIn("%", stderr_on_terminal("short.wav"))
        self.assertEqual(self.render(self.path("long.wav"), self.path("out.wav")).stderr, "")


class Help(ToolTest):
    def test_help_prints_the_synopsis(self):
        result = self.render("--help")
        self.assertIn("halcyra-render [options] INPUT OUTPUT", result.stdout)
        self.assertIn("--automate SECONDS:ID=VALUE", result.stdout)


class Latency(ToolTest):
    def check_impulse(self, rate, frames, at, channels, extra=()):
        latency = info(rate)["latencySamples"]
        write_wav(self.path("in.wav"), [impulse(frames, at)] * channels, rate)
        for raw, expected in ((False, at), (True, at + latency)):
            args = list(extra) + neutral_args() + (["--raw"] if raw else [])
            result = self.render(*args, self.path("in.wav"), self.path("out.wav"))
            self.assertIn("latency of %d samples" % latency, result.stdout)
            _, _, _, out = read_wav(self.path("out.wav"))
            self.assertEqual(len(out), channels)
            for channel in out:
                self.assertEqual(len(channel), frames)
                if expected < frames:
                    self.assertEqual(argmax_abs(channel), expected, "raw=%s" % raw)
                    self.assertGreater(abs(channel[expected]), 0.3)
                else:
                    self.assertLess(max(abs(x) for x in channel), 0.01)
        return latency

    def test_impulse_lands_at_its_index_or_at_the_latency(self):
        for rate, channels, block in ((48000, 2, "512"), (44100, 1, "100"), (96000, 2, "37")):
            with self.subTest(rate=rate, channels=channels, block=block):
                latency = self.check_impulse(rate, 4000, 1000, channels, ("--block", block))
                self.assertGreater(latency, 0)

    def test_input_shorter_than_the_latency(self):
        # The whole impulse still comes out aligned; with --raw it is still in the delay.
        self.check_impulse(48000, 60, 10, 2)


class Automate(ToolTest):
    def test_input_gain_changes_from_the_first_block_at_or_after_the_time(self):
        rate = 48000
        signal = sine(1000, rate, rate, 0.5)
        write_wav(self.path("in.wav"), [signal, signal], rate)
        # 0.49 s is sample 23520; blocks of 1000 put the change at 24000. 0.75 s is
        # sample 36000, a block start itself. Each change glides for 20 ms (960 samples).
        self.render(*neutral_args(), "--block", "1000", "--automate", "0.49:INPUT=-24",
                    "--automate", "0.75:INPUT=0", self.path("in.wav"), self.path("out.wav"))
        out = read_wav(self.path("out.wav"))[3]
        full = db(rms(signal, 1000, 1960))
        window = 960  # 20 periods
        for channel in out:
            self.assertAlmostEqual(db(rms(channel, 22900, 22900 + window)), full, delta=0.1)
            self.assertAlmostEqual(db(rms(channel, 25060, 25060 + window)), full - 24, delta=0.2)
            self.assertAlmostEqual(db(rms(channel, 34900, 34900 + window)), full - 24, delta=0.2)
            self.assertAlmostEqual(db(rms(channel, 37060, 37060 + window)), full, delta=0.1)
            # The samples right before the block still have the full level; halfway
            # through the glide the level is halfway in dB.
            self.assertGreater(max(abs(x) for x in channel[23900:23960]), 0.45)
            self.assertAlmostEqual(db(rms(channel, 24456, 24504)), full - 12, delta=0.5)
            self.assertLess(max(abs(x) for x in channel[24980:25040]), 0.05)

    def test_the_state_written_after_the_render_holds_the_last_automated_value(self):
        write_wav(self.path("in.wav"), [[0.0] * 4800], 48000)
        self.render("--automate", "0.05:OUTPUT=-3.5", "--state-out", self.path("s.state"),
                    self.path("in.wav"), self.path("out.wav"))
        self.assertAlmostEqual(parse_state(self.path("s.state"))[1]["OUTPUT"], -3.5, places=4)


class Meters(ToolTest):
    def test_one_row_per_host_block(self):
        rate, frames, block = 48000, 24000, 1000
        latency = info()["latencySamples"]
        write_wav(self.path("in.wav"), [sine(100, rate, frames, 0.9)] * 2, rate)
        for raw, blocks in ((False, -(-(frames + latency) // block)), (True, frames // block)):
            with self.subTest(raw=raw):
                self.render("--block", block, "--meters", self.path("m.csv"), *(["--raw"] if raw else []),
                            self.path("in.wav"), self.path("out.wav"))
                with open(self.path("m.csv")) as f:
                    lines = f.read().splitlines()
                self.assertEqual(lines[0], "time,fet_gr_db,opto_gr_db,limiter_gr_db")
                rows = [[float(x) for x in line.split(",")] for line in lines[1:]]
                self.assertEqual(len(rows), blocks)
                for i, row in enumerate(rows):
                    self.assertEqual(len(row), 4)
                    self.assertAlmostEqual(row[0], i * block / rate, places=9)
                    self.assertTrue(all(math.isfinite(x) and x <= 0 for x in row[1:]))


class Sidechain(ToolTest):
    def test_key_files_are_accepted_and_padded(self):
        rate, frames = 48000, 9600
        signal = sine(440, rate, frames, 0.5)
        write_wav(self.path("in.wav"), [signal, signal], rate)
        self.render(*neutral_args(), self.path("in.wav"), self.path("plain.wav"))
        plain = read_wav(self.path("plain.wav"))[3]

        keys = {"stereo-same.wav": [sine(80, rate, frames, 0.9)] * 2,
                "mono-short.wav": [sine(80, rate, 1000, 0.9)],
                "stereo-long.wav": [sine(80, rate, 3 * frames, 0.9)] * 2}
        for name, channels in keys.items():
            with self.subTest(name):
                write_wav(self.path(name), channels, rate)
                self.render(*neutral_args(), "--sidechain", self.path(name), self.path("in.wav"),
                            self.path("keyed.wav"))
                keyed = read_wav(self.path("keyed.wav"))[3]
                self.assertEqual(len(keyed), 2)
                # Nothing listens to the key here, so it must not leak into the output.
                self.assertClose(keyed[0], plain[0], 1e-6)
                self.assertClose(keyed[1], plain[1], 1e-6)

    def test_mono_input_with_a_stereo_key(self):
        write_wav(self.path("in.wav"), [sine(440, 48000, 4800, 0.5)], 48000)
        write_wav(self.path("key.wav"), [sine(60, 48000, 4800, 0.5)] * 2, 48000)
        self.render("--sidechain", self.path("key.wav"), self.path("in.wav"), self.path("out.wav"))
        self.assertEqual(len(read_wav(self.path("out.wav"))[3]), 1)


class State(ToolTest):
    def test_state_out_of_one_run_is_the_state_in_of_another(self):
        rate = 48000
        signal = sine(1000, rate, 9600, 0.5)
        write_wav(self.path("in.wav"), [signal, signal], rate)
        self.render(*neutral_args(), "--preset", "Snare Crack", "--set", "INPUT=-6", "--set",
                    "FET_RATIO=12:1", "--set", "ROUTING_STATE=Sat>FET>Opto>PostW>PreW", "--set",
                    "OPTO_MODE=1", "--state-out", self.path("a.state"), self.path("in.wav"),
                    self.path("a.wav"))
        _, a = parse_state(self.path("a.state"))
        self.assertEqual(len(a), 41)
        self.assertAlmostEqual(a["INPUT"], -6, places=4)
        self.assertEqual((a["FET_RATIO"], a["ROUTING_STATE"], a["OPTO_MODE"]), (2, 1, 1))

        self.render("--state-in", self.path("a.state"), "--state-out", self.path("b.state"),
                    self.path("in.wav"), self.path("b.wav"))
        root_b, b = parse_state(self.path("b.state"))
        self.assertEqual(a, b)
        self.assertEqual(parse_state(self.path("a.state"))[0].get("preset"), root_b.get("preset"))

        # The restored INPUT gain is in force from the very first samples.
        out = read_wav(self.path("b.wav"))[3][0]
        self.assertAlmostEqual(db(rms(out, 0, 960)), db(rms(signal, 0, 960)) - 6, delta=0.15)
        self.assertClose(out, read_wav(self.path("a.wav"))[3][0], 1e-6)

    def test_set_values_apply_after_the_restored_state(self):
        write_wav(self.path("in.wav"), [[0.0] * 480], 48000)
        self.render("--set", "INPUT=-6", "--set", "MIX=40", "--state-out", self.path("a.state"),
                    self.path("in.wav"), self.path("a.wav"))
        self.render("--state-in", self.path("a.state"), "--set", "INPUT=3", "--state-out",
                    self.path("b.state"), self.path("in.wav"), self.path("b.wav"))
        _, b = parse_state(self.path("b.state"))
        self.assertAlmostEqual(b["INPUT"], 3, places=4)
        self.assertAlmostEqual(b["MIX"], 40, places=4)


EXPECTED_PARAMETERS = [
    # id, type, min, max, step, skew, default, versionHint
    ("INPUT", "float", -24, 24, 0.1, 1, 0, 1), ("DRIVE", "float", 0, 100, 0.1, 1, 0, 1),
    ("SAT_TYPE", "bool", 0, 1, 1, 1, 0, 1), ("FET_INPUT", "float", -24, 24, 0.1, 1, 0, 1),
    ("FET_ATTACK", "float", 1, 7, 0.1, 1, 4, 1), ("FET_RELEASE", "float", 1, 7, 0.1, 1, 4, 1),
    ("FET_RATIO", "choice", 0, 4, 1, 1, 0, 1), ("FET_OUTPUT", "float", -24, 24, 0.1, 1, 0, 1),
    ("FET_BYPASS", "bool", 0, 1, 1, 1, 1, 1), ("FET_SC_HPF", "float", 20, 500, 1, 0.3, 20, 1),
    ("FET_SC_LISTEN", "bool", 0, 1, 1, 1, 0, 1), ("OPTO_PEAK", "float", 0, 100, 0.1, 1, 0, 1),
    ("OPTO_GAIN", "float", 0, 24, 0.1, 1, 0, 1), ("SC_HPF", "float", 20, 500, 1, 0.3, 20, 1),
    ("OPTO_MODE", "bool", 0, 1, 1, 1, 0, 1), ("OPTO_BYPASS", "bool", 0, 1, 1, 1, 0, 1),
    ("SC_LISTEN", "bool", 0, 1, 1, 1, 0, 1), ("ZAP_GLUE", "float", 0, 100, 0.1, 1, 0, 1),
    ("ZAP_SMEAR", "float", 0, 100, 0.1, 1, 0, 1), ("ZAP_PUSH", "float", 0, 100, 0.1, 1, 0, 1),
    ("ZAP_ON", "bool", 0, 1, 1, 1, 1, 1), ("WIDTH", "float", -100, 100, 0.1, 1, 0, 1),
    ("FINAL_WIDTH", "float", -100, 100, 0.1, 1, 0, 1),
    ("PRE_WIDTH_HPF", "float", 20, 500, 1, 0.3, 20, 1),
    ("POST_WIDTH_HPF", "float", 20, 500, 1, 0.3, 20, 1), ("SAT_BYPASS", "bool", 0, 1, 1, 1, 1, 1),
    ("PRE_WIDTH_BYPASS", "bool", 0, 1, 1, 1, 0, 1), ("POST_WIDTH_BYPASS", "bool", 0, 1, 1, 1, 0, 1),
    ("PRE_WIDTH_SC_LISTEN", "bool", 0, 1, 1, 1, 0, 1),
    ("POST_WIDTH_SC_LISTEN", "bool", 0, 1, 1, 1, 0, 1), ("VOL_MATCH", "bool", 0, 1, 1, 1, 0, 1),
    ("LIMIT_ON", "bool", 0, 1, 1, 1, 0, 1), ("LIMIT_CEIL", "float", -24, 0, 0.1, 1, 0, 1),
    ("OS_RENDER", "bool", 0, 1, 1, 1, 0, 1), ("MIX", "float", 0, 100, 0.1, 1, 100, 1),
    ("OUTPUT", "float", -24, 24, 0.1, 1, 0, 1), ("ROUTING_STATE", "choice", 0, 119, 1, 1, 13, 1),
    ("FET_SC_EXT", "bool", 0, 1, 1, 1, 0, 2), ("FET_STEREO", "choice", 0, 3, 1, 1, 0, 2),
    ("OPTO_SC_EXT", "bool", 0, 1, 1, 1, 0, 2), ("OPTO_STEREO", "choice", 0, 3, 1, 1, 0, 2),
]


class Info(ToolTest):
    def test_parameter_table(self):
        d = info()
        self.assertEqual((d["name"], d["sampleRate"]), ("Halcyra", 48000))
        self.assertRegex(d["version"], r"^\d+\.\d+\.\d+$")
        self.assertIsInstance(d["latencySamples"], int)
        params = d["parameters"]
        self.assertEqual([p["id"] for p in params], [e[0] for e in EXPECTED_PARAMETERS])
        for p, (pid, kind, lo, hi, step, skew, default, version) in zip(params, EXPECTED_PARAMETERS):
            with self.subTest(pid):
                self.assertEqual((p["type"], p["versionHint"]), (kind, version))
                for key, want in (("min", lo), ("max", hi), ("step", step), ("skew", skew),
                                  ("default", default)):
                    self.assertAlmostEqual(p[key], want, places=5, msg=key)
                self.assertEqual("choices" in p, kind == "choice")
        by_id = {p["id"]: p for p in params}
        self.assertEqual(by_id["INPUT"]["name"], "Input Gain")
        self.assertEqual(by_id["ZAP_GLUE"]["name"], "ZAP! Glue")
        self.assertEqual(by_id["FET_RATIO"]["choices"], ["4:1", "8:1", "12:1", "20:1", "All"])
        self.assertEqual(by_id["OPTO_STEREO"]["choices"], ["L/R", "M/S", "Mid", "Side"])
        routing = by_id["ROUTING_STATE"]["choices"]
        self.assertEqual(len(routing), 120)
        self.assertEqual((routing[0], routing[13], routing[119]),
                         ("Sat>FET>Opto>PreW>PostW", "Sat>PreW>FET>PostW>Opto", "PostW>PreW>Opto>FET>Sat"))

    def test_latency_follows_the_rate(self):
        low, high = info("44100"), info("96000")
        self.assertEqual((low["sampleRate"], high["sampleRate"]), (44100, 96000))
        # The limiter's lookahead is a time, so it takes more samples at a higher rate.
        self.assertGreater(high["latencySamples"], low["latencySamples"])


BENCH_NAMES = ["default", "all-2x", "all-4x", "sat", "fet", "opto", "width", "zap", "limiter"]


class Bench(ToolTest):
    def test_json_report(self):
        result = run("--bench", "--json", "--seconds", "0.5", "--set", "INPUT=-3")
        self.assertEqual(result.returncode, 0, result.stderr)
        scenarios = json.loads(result.stdout)["scenarios"]
        self.assertEqual([s["name"] for s in scenarios], BENCH_NAMES + ["custom"])
        for s in scenarios:
            self.assertAlmostEqual(s["seconds"], 0.5, places=6)
            self.assertGreater(s["wallSeconds"], 0)
            self.assertAlmostEqual(s["realtimeFactor"], s["seconds"] / s["wallSeconds"], delta=1e-6 * s["realtimeFactor"])
            self.assertAlmostEqual(s["nsPerFrame"], s["wallSeconds"] * 1e9 / 24000, delta=1e-3)

    def test_text_report_without_custom(self):
        result = run("--bench", "--seconds", "0.2", "--rate", "44100")
        self.assertEqual(result.returncode, 0, result.stderr)
        names = [line.split()[0] for line in result.stdout.strip().splitlines()[1:]]
        self.assertEqual(names, BENCH_NAMES)


class Errors(ToolTest):
    KNOWN = b"known bytes that must survive"

    def setUp(self):
        super().setUp()
        rate = 48000
        write_wav(self.path("in.wav"), [sine(440, rate, 4800, 0.5)] * 2, rate)
        write_wav(self.path("three.wav"), [sine(440, rate, 480, 0.5)] * 3, rate)
        write_wav(self.path("key44.wav"), [sine(60, 44100, 4410, 0.5)], 44100)
        write_wav(self.path("key3.wav"), [sine(60, rate, 480, 0.5)] * 3, rate)
        with open(self.path("text.wav"), "w") as f:
            f.write("not audio at all\n" * 20)
        with open(self.path("junk.state"), "wb") as f:
            f.write(b"\x00\x01garbage" * 10)
        # A well-formed blob of the framework's kind that is not Halcyra's.
        other = b"<?xml version=\"1.0\"?><Other/>\0"
        with open(self.path("other.state"), "wb") as f:
            f.write(b"VC2!" + struct.pack("<I", len(other)) + other)
        # Overlong UTF-8 (the blob that overflowed the heap), and a document cut inside its
        # closing tag, which the framework's parser would take.
        with open(self.path("overlong.state"), "wb") as f:
            f.write(b"VC2!YB.?" + b"\xe0\x89\x9e" * 9)
        cut = b"<Parameters preset=\"3\"><PARAM id=\"DRIVE\" value=\"50\"/></Param"
        with open(self.path("cut.state"), "wb") as f:
            f.write(b"VC2!" + struct.pack("<I", len(cut)) + cut + b"\0")
        os.mkdir(self.path("folder"))
        # Sample sizes the readers cannot unpack: they divided by zero, or looped for ever.
        write_aiff16(self.path("zero-bits.aiff"), [sine(440, rate, 480, 0.5)], rate)
        with open(self.path("zero-bits.aiff"), "r+b") as f:
            f.seek(12 + 8 + 6)  # COMM: channels, frames, then the sample size
            f.write(struct.pack(">H", 0))
        write_aiff16(self.path("huge-bits.aiff"), [sine(440, rate, 480, 0.5)], rate)
        with open(self.path("huge-bits.aiff"), "r+b") as f:
            f.seek(12 + 8 + 6)
            f.write(struct.pack(">H", 0xF60F))
        # A rate of 0xffffffff beside the most negative byte rate: the reader divided one by
        # the other as signed numbers, which stops the process (it reads a rate past 64 bits).
        write_wav(self.path("minus-rate.wav"), [sine(440, rate, 480, 0.5)], rate, bits=16)
        with open(self.path("minus-rate.wav"), "r+b") as f:
            f.seek(12 + 8 + 4)  # fmt: format tag and channels, then the rates
            f.write(struct.pack("<II", 0xFFFFFFFF, 0x80000000))
            f.seek(12 + 8 + 14)
            f.write(struct.pack("<H", 65))
        # Headers that claim more samples than the file holds, as a cut copy leaves them.
        with open(self.path("in.wav"), "rb") as f:
            whole = f.read()
        with open(self.path("cut.wav"), "wb") as f:
            f.write(whole[:len(whole) // 2])
        if shutil.which("sox"):
            subprocess.run(["sox", self.path("in.wav"), self.path("in.flac")], check=True)
            with open(self.path("in.flac"), "rb") as f:
                whole = f.read()
            with open(self.path("cut.flac"), "wb") as f:
                f.write(whole[:len(whole) // 2])
            os.remove(self.path("in.flac"))

    def check_refused(self, args, expected, status=None):
        for name in ("out.wav", "out.state"):
            with open(self.path(name), "wb") as f:
                f.write(self.KNOWN)
        before = sorted(os.listdir(self.dir))
        result = run(*args)
        self.assertNotEqual(result.returncode, 0)
        if status is not None:
            self.assertEqual(result.returncode, status)
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn(expected, lines[0])
        self.assertEqual(result.stdout, "")
        self.assertEqual(sorted(os.listdir(self.dir)), before)
        for name in ("out.wav", "out.state"):
            with open(self.path(name), "rb") as f:
                self.assertEqual(f.read(), self.KNOWN, name)

    def test_each_failure_names_its_problem_and_writes_nothing(self):
        p = self.path
        io = [p("in.wav"), p("out.wav")]
        so = ["--state-out", p("out.state")]
        cases = [
            # files
            ([p("missing.wav"), p("out.wav")] + so, "does not exist"),
            ([p("text.wav"), p("out.wav")] + so, "is not a WAV, AIFF or FLAC file"),
            ([p("folder"), p("out.wav")], "is a folder"),
            ([p("cut.wav"), p("out.wav")] + so, "is damaged: its header claims 4800 samples"),
            ([p("zero-bits.aiff"), p("out.wav")] + so, "has samples of 0 bits"),
            ([p("huge-bits.aiff"), p("out.wav")] + so, "only 8, 16, 24, 32 and 64 are supported"),
            ([p("minus-rate.wav"), p("out.wav")] + so, "has no valid sample rate"),
            ([p("three.wav"), p("out.wav")] + so, "3 channels"),
            (["--sidechain", p("key44.wav")] + so + io, "44100 Hz"),
            (["--sidechain", p("key3.wav")] + so + io, "3 channels"),
            (["--sidechain", p("missing.wav")] + so + io, "does not exist"),
            (["--state-in", p("junk.state")] + so + io, "is not a Halcyra state file"),
            (["--state-in", p("other.state")] + so + io, "is not a Halcyra state file"),
            (["--state-in", p("overlong.state")] + so + io, "is not a Halcyra state file"),
            (["--state-in", p("cut.state")] + so + io, "is not a Halcyra state file"),
            (["--state-in", p("missing.state")] + so + io, "does not exist"),
            ([p("in.wav"), p("nowhere/out.wav")] + so, "does not exist"),
            ([p("in.wav"), p("folder")] + so, "is a folder"),
            (["--state-out", p("out.wav")] + io, "name the same file"),
            # parameters and presets
            (["--set", "INPTU=3"] + so + io, "did you mean INPUT?"),
            (["--set", "fet_ratio=1"] + so + io, "did you mean FET_RATIO?"),
            (["--set", "INPUT=30"] + so + io, "outside its range -24 to 24"),
            (["--set", "FET_SC_HPF=10"] + so + io, "outside its range 20 to 500"),
            (["--set", "INPUT=loud"] + so + io, "takes a number"),
            (["--set", "FET_RATIO=5:1"] + so + io, "\"4:1\", \"8:1\", \"12:1\", \"20:1\", \"All\""),
            (["--set", "FET_RATIO=5"] + so + io, "outside its range 0 to 4"),
            (["--set", "FET_BYPASS=2"] + so + io, "give 0 or 1"),
            (["--automate", "0.5:INPUTT=-24"] + so + io, "did you mean INPUT?"),
            (["--automate", "0.5:OUTPUT=-40"] + so + io, "outside its range -24 to 24"),
            (["--preset", "Nope"] + so + io, "unknown preset 'Nope'"),
            (["--preset", "10"] + so + io, "unknown preset '10'"),
            (["--preset", "init / clean"] + so + io, "unknown preset"),
        ]
        if shutil.which("sox"):
            cases.append(([p("cut.flac"), p("out.wav")] + so, "is damaged: its header claims 4800 samples"))
        for args, expected in cases:
            with self.subTest(args=args[:2]):
                self.check_refused(args, expected, status=1)

    def test_malformed_options_are_refused_before_anything_runs(self):
        p = self.path
        io = [p("in.wav"), p("out.wav")]
        cases = [
            (["--bogus"] + io, "unknown option --bogus"),
            (["--block", "0"] + io, "--block takes a whole number"),
            (["--block", "65537"] + io, "--block takes a whole number"),
            (["--block", "12x"] + io, "--block takes a whole number"),
            (["--set", "INPUT"] + io, "--set takes ID=VALUE"),
            (["--set", "=3"] + io, "--set takes ID=VALUE"),
            (["--automate", "INPUT=3"] + io, "--automate takes SECONDS:ID=VALUE"),
            (["--automate", "-1:INPUT=3"] + io, "0 seconds or more"),
            (["--automate", "soon:INPUT=3"] + io, "0 seconds or more"),
            (["--preset", "1", "--preset", "2"] + io, "more than once"),
            (["--raw=1"] + io, "takes no value"),
            (io + ["--block"], "--block needs a value"),
            ([p("in.wav")], "missing OUTPUT"),
            ([], "missing INPUT and OUTPUT"),
            (io + ["extra.wav"], "unexpected argument"),
            (["--rate", "48000"] + io, "only with --info or --bench"),
            (["--info", "--preset", "1"], "cannot be used with --info"),
            (["--bench", "--raw"], "cannot be used with --bench"),
            (["--info", "--bench"], "cannot be combined"),
            (["--bench", "--seconds", "0"], "--seconds takes"),
            (["--info", "--rate", "100"], "--rate takes"),
            # Bytes that are not UTF-8 would name another file: this OUTPUT once became "o".
            ([p("in.wav"), os.fsdecode(self.path("o").encode() + b"\xe0\x80\xaf\x80ut.wav")], "is not UTF-8 text"),
            ([os.fsdecode(self.path("caf").encode() + b"\xe9.wav"), p("out.wav")], "is not UTF-8 text"),
            (["--set", os.fsdecode(b"DRIVE=5\xe0\x89\x9e0")] + io, "argument 2 'DRIVE=5\\xe0\\x89\\x9e0' is not UTF-8"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.check_refused(args, expected, status=2)

    def test_a_current_folder_that_is_not_utf8_is_refused(self):
        folder = os.fsencode(self.dir) + b"/d\xe0\x80\xaf\x80x"
        os.mkdir(folder)
        result = run("in.wav", "out.wav", cwd=folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the current folder's path is not UTF-8 text", result.stderr)
        self.assertEqual(os.listdir(folder), [])

    def test_bench_refuses_an_unknown_parameter(self):
        result = run("--bench", "--seconds", "0.1", "--set", "LIMIT_CIEL=-1")
        self.assertEqual(result.returncode, 1)
        self.assertIn("did you mean LIMIT_CEIL?", result.stderr)
        self.assertEqual(result.stdout, "")


class Snapshot(Errors):
    """--snapshot: the editor as PNG after the state, preset and values, with or without audio.
    It shares the refusal files and checks of Errors, not its tests."""

    test_each_failure_names_its_problem_and_writes_nothing = None
    test_malformed_options_are_refused_before_anything_runs = None
    test_bench_refuses_an_unknown_parameter = None

    def setUp(self):
        super().setUp()
        rate = 48000
        write_wav(self.path("loud.wav"), [sine(220, rate, rate, 0.9), sine(330, rate, rate, 0.6)], rate)

    def snapshot(self, name, *args):
        result = self.render("--snapshot", self.path(name), *args)
        with open(self.path(name), "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(len(result.stdout.strip().splitlines()), 1)
        return png

    @staticmethod
    def size(png):
        return struct.unpack(">II", png[16:24])

    def test_scale_and_what_is_applied(self):
        self.assertEqual(self.size(self.snapshot("default.png")), (2560, 1520))
        plain = self.snapshot("plain.png", "--scale", "1")
        self.assertEqual(self.size(plain), (1280, 760))
        self.assertEqual(self.snapshot("again.png", "--scale", "1"), plain, "the same state draws the same picture")

        # A state written by a render shows as the values that made it.
        self.render("--set", "FET_RATIO=2", "--set", "MIX=40", "--state-out", self.path("made.state"),
                    self.path("loud.wav"), self.path("out.wav"))
        restored = self.snapshot("restored.png", "--scale", "1", "--state-in", self.path("made.state"))
        direct = self.snapshot("direct.png", "--scale", "1", "--set", "FET_RATIO=2", "--set", "MIX=40")
        self.assertEqual(restored, direct)
        self.assertNotEqual(restored, plain)

        # The preset comes after the state and the values after the preset.
        preset = self.snapshot("preset.png", "--scale", "1", "--preset", "1")
        self.assertEqual(self.snapshot("over.png", "--scale", "1", "--state-in", self.path("made.state"),
                                       "--preset", "1"), preset)
        self.assertNotEqual(self.snapshot("set.png", "--scale", "1", "--preset", "1", "--set", "MIX=40"), preset)

    def test_audio_leaves_its_mark_on_the_meters_and_scopes(self):
        args = ["--scale", "1", "--set", "FET_BYPASS=0", "--set", "FET_INPUT=18"]
        silent = self.snapshot("silent.png", *args)
        self.assertNotEqual(self.snapshot("loud.png", *args, "--input", self.path("loud.wav")), silent)

    def test_failures_write_nothing(self):
        p = self.path
        out = ["--snapshot", p("out.wav")]
        for args, expected, status in [
            (out + ["--set", "INPTU=3"], "did you mean INPUT?", 1),
            (out + ["--preset", "Nope"], "unknown preset 'Nope'", 1),
            (out + ["--state-in", p("junk.state")], "is not a Halcyra state file", 1),
            (out + ["--input", p("missing.wav")], "does not exist", 1),
            (out + ["--input", p("three.wav")], "3 channels", 1),
            (["--snapshot", p("nowhere/out.png")], "does not exist", 1),
            (["--snapshot", p("folder")], "is a folder", 1),
            (out + ["--scale", "3"], "--scale takes 1 or 2", 2),
            (out + ["--block", "64"], "cannot be used with --snapshot", 2),
            (out + ["--info"], "cannot be combined", 2),
            (["--scale", "1", p("in.wav"), p("out.wav")], "only with --snapshot", 2),
        ]:
            with self.subTest(args=args):
                self.check_refused(args, expected, status=status)


def main():
    global TOOL
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv[1])
    groups = sys.argv[2:]
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    suite = (unittest.TestSuite(loader.loadTestsFromName(g, module) for g in groups) if groups
             else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
