#!/usr/bin/env python3
"""The rack alive in the standalone window: modules moved with the mouse, displays moving.

    living_rack_test.py drag  --standalone EXE --renderer EXE
    living_rack_test.py audio --standalone EXE --renderer EXE --jack-loop EXE --host-state EXE

drag:  under Xvfb with no audio device. The FET module is picked up by its faceplate and
       dropped on the first slot: while it is held its slot shows the empty-slot picture and
       the target slot is lit; after the drop the window shows exactly what --snapshot draws
       for the order saved on closing, which is the swapped one. A drop on the module's own
       slot and a release outside the window leave ROUTING_STATE as it was.
cpu:   not a test, a measurement: the standalone's CPU use over 20 s with a signal playing
       and the pointer over the editor, less the processing cost of the same audio as
       halcyra-render --bench measures it, on a 60 Hz screen (Xorg's dummy driver) where
       one can be had, else on Xvfb (--screen xvfb forces it); --runs N measures N fresh
       sessions and gives their median, and each session's CPU thread by thread (the
       message thread is where the editor does all its work; the framework's timer thread
       and the JACK client's are there with nothing moving); HALCYRA_CPU_SILENCE=1 plays
       silence, for the floor;
       --beside EXE measures another build's standalone at the same time, on the same cores
       with a JACK server and screen of its own, and gives the difference session by session
       (the processing cost taken off both is this build's renderer's); with --beside-at-rest
       the standalone beside plays silence, so the difference is what the moving displays
       cost over the same editor at rest, under the same load of the machine.
audio: the standalone on a JACK server (dummy driver) with a compressing state, a two-tone
       signal played into it: the FET and opto needles leave their rest, the waveform scope
       and both imagers draw and change from one look to the next; a module dragged and
       dropped while it plays; once the signal has stopped the window is exactly --snapshot
       of the saved state (needles home, phosphor dark, the new order), and the captured
       audio shows the routing dip falling and rising over milliseconds, with no step.

Exit 0 pass, 1 fail, 77 skip (a tool is missing). Every process started here is ended by
its id.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from editor_test import EDITOR_H, EDITOR_W, Session, compare, open_display, snapshot_of
from host_test import (RATE, Failure, Jack, LineReader, Skip, Stalled, Standalone, check, find_window,
                       np, run, run_in_work_folder, start_x_server, start_xvfb, state_parameter, window_geometry,
                       write_settings, xdotool)

SLOT_X, SLOT_Y, SLOT_PITCH, MODULE_W, MODULE_H = 68, 68, 198, 190, 600
TOP_BAND = 42
DEFAULT_ROUTING = 13  # saturation, pre-width, FET, post-width, opto


def slot(i):
    return SLOT_X + SLOT_PITCH * i, SLOT_Y


def faceplate_point(i):
    """A point on a module's faceplate that no control covers: the printed title."""
    x, y = slot(i)
    return x + 70, y + 20


def encode(order):
    """The rank of an order of the five stages among the 120 permutations."""
    state = 0
    for k, weight in enumerate((24, 6, 2, 1)):
        state += weight * sum(1 for later in order[k + 1:] if later < order[k])
    return state


def region(shot, i):
    x, y = slot(i)
    return shot[y:y + MODULE_H, x:x + MODULE_W].astype(np.int16)


def hold_and_move(session, start, path, steps=12):
    """Presses on start and moves through the path with the button held (a JUCE drag needs steps)."""
    xdotool(session.env, "mousemove", *session.at(start))
    time.sleep(0.15)
    xdotool(session.env, "mousedown", "1")
    x0, y0 = start
    for target in path:
        for i in range(1, steps + 1):
            x = x0 + (target[0] - x0) * i // steps
            y = y0 + (target[1] - y0) * i // steps
            xdotool(session.env, "mousemove", *session.at((x, y)))
            time.sleep(0.03)
        x0, y0 = target
    time.sleep(0.4)


def grab(session, tag):
    """The editor as it is now, without moving the pointer (a drag is in progress)."""
    raw = session.work / f"{session.name}-{tag}.rgb"
    run(["import", "-window", "root", "-crop", f"{EDITOR_W}x{EDITOR_H}+{session.origin[0]}+{session.origin[1]}",
         "-depth", "8", f"rgb:{raw}"], session.env)
    run(["convert", "-size", f"{EDITOR_W}x{EDITOR_H}", "-depth", "8", f"rgb:{raw}",
         session.work / f"{session.name}-{tag}.png"], session.env)
    return np.fromfile(raw, np.uint8).reshape(EDITOR_H, EDITOR_W, 3)


def mean_difference(a, b):
    return float(np.abs(a.astype(np.int16) - b.astype(np.int16)).mean())


def test_drag(args, work, env, procs):
    open_display(args, work, env, procs)
    defaults = snapshot_of(args, env, work, "defaults", b"")

    # FET (slot 2) onto slot 0: it trades places with saturation.
    s = Session(procs, args, env, work, "swap")
    opened = s.screenshot("opened")
    compare(opened, defaults, "as opened")
    hold_and_move(s, faceplate_point(2), [(faceplate_point(1)[0], 300), (slot(0)[0] + 60, 320)])
    held = grab(s, "held")
    empty_before = mean_difference(region(held, 2), region(opened, 2))
    check(empty_before > 20, f"the held module's slot shows the empty-slot picture (differs by {empty_before:.1f})")
    lit = float(region(held, 0)[40:200, 5:185].mean() - region(opened, 0)[40:200, 5:185].mean())
    check(lit > 0, f"the target slot is lit above the held module ({lit:+.1f} in brightness)")
    xdotool(s.env, "mouseup", "1")
    time.sleep(0.6)  # the 140 ms glide into the slots
    shot = s.screenshot("dropped")
    text, blob = s.close()
    expected = encode((1, 3, 0, 4, 2))
    routing = state_parameter(blob, "ROUTING_STATE")
    check(routing == expected, f"the saved ROUTING_STATE is the swapped order {expected} (saved {routing})")
    swapped = snapshot_of(args, env, work, "swapped", blob)
    compare(shot, swapped, "after the drop")
    # Below the printed slot number, a module looks the same in any slot.
    moved = mean_difference(region(shot, 0)[TOP_BAND:], region(opened, 2)[TOP_BAND:])
    stayed = mean_difference(region(shot, 0)[TOP_BAND:], region(opened, 0)[TOP_BAND:])
    check(moved < 1.0 < stayed, f"the FET faceplate now sits in the first slot (differs from the FET by {moved:.2f}, "
                                f"from saturation by {stayed:.2f})")

    # A drop on its own slot, from the swapped start: nothing changes.
    s = Session(procs, args, env, work, "own-slot", text)
    start = faceplate_point(0)
    hold_and_move(s, start, [(start[0] + 40, start[1] + 200)])
    xdotool(s.env, "mouseup", "1")
    time.sleep(0.6)
    shot = s.screenshot("dropped")
    _, blob = s.close()
    check(state_parameter(blob, "ROUTING_STATE") == expected,
          f"a drop on the module's own slot keeps ROUTING_STATE {expected} "
          f"(saved {state_parameter(blob, 'ROUTING_STATE')})")
    compare(shot, swapped, "after a drop on the module's own slot")

    # Released outside the window: the module goes back, the order stays.
    s = Session(procs, args, env, work, "outside")
    start = faceplate_point(3)
    outside = (start[0], EDITOR_H + 150)  # below the window, on the bare screen
    hold_and_move(s, start, [(start[0], 500), outside])
    xdotool(s.env, "mouseup", "1")
    time.sleep(1.0)  # the framework glides the picture back
    shot = s.screenshot("released")
    _, blob = s.close()
    routing = state_parameter(blob, "ROUTING_STATE")
    check(routing in (None, float(DEFAULT_ROUTING)),
          f"a release outside the window keeps the default order (saved {routing})")
    compare(shot, defaults, "after a release outside the window")


# The audio session. The dummy server may run slower than real time on a loaded machine,
# so the tone lasts long enough for the looks and the drop at either pace.
TONE_START, TONE_END, SIGNAL_END = int(0.2 * RATE), int(6.0 * RATE), int(7.0 * RATE)
LOOK_AT = 1.5  # s of the window's time after the signal starts
DISPLAY = (10, 44, 170, 95)  # a module's meter, scope or imager, inside the module
LIMITER_METER = (1068, 494, 134, 74)
AUDIO_STATE = ["--preset", "1", "--set", "ROUTING_STATE=13", "--set", "FET_BYPASS=0", "--set", "OPTO_BYPASS=0", "--set", "OPTO_PEAK=70",
               "--set", "SAT_BYPASS=0", "--set", "PRE_WIDTH_BYPASS=0", "--set", "POST_WIDTH_BYPASS=0",
               "--set", "WIDTH=40", "--set", "LIMIT_ON=1", "--set", "MIX=100"]
# Order 13 is saturation, pre-width, FET, post-width, opto; the pre-width module dropped on
# the post-width slot makes it saturation, post-width, FET, pre-width, opto.
AUDIO_SWAP = (1, 3)
AUDIO_SWAPPED = (0, 4, 1, 3, 2)
# A 110 Hz tone changes by at most A (2 pi 110 / 48000)^2 from one sample's slope to the
# next, 1e-4 of full scale here; the routing dip's ramps add a few 1e-3. A step, a click,
# is a whole sample's change at once.
CLICK_LEVEL = 0.02
# The analytic envelope of a tone through the dip's V does not reach zero at its point:
# the kink leaves up to 0.097 of the level for a 110 Hz tone, depending on its phase there,
# and the chain's filters smooth it further. A cross-fade between the orders, or no dip,
# stays near the level itself.
DIP_DEPTH = 0.2            # of the level around it
DIP_SHORTEST = 0.004       # s from the level to the bottom: a fade, not a cut


def audio_signal():
    """Two tones (110 Hz left, 166 Hz right, so the imagers see width) between silences.
    Their figure turns round once every half second: tones in a ratio of small whole numbers
    (110 and 165) draw a still figure, which two looks a quarter second apart may find the
    same."""
    t = np.arange(SIGNAL_END) / RATE
    on = (np.arange(SIGNAL_END) >= TONE_START) & (np.arange(SIGNAL_END) < TONE_END)
    ramp = np.clip(np.minimum(np.arange(SIGNAL_END) - TONE_START, TONE_END - np.arange(SIGNAL_END)) / 480.0, 0, 1)
    left = 0.5 * np.sin(2 * np.pi * 110 * t) * on * ramp
    right = 0.4 * np.sin(2 * np.pi * 166 * t + 0.7) * on * ramp
    return np.stack([left, right], 1).astype(np.float32)


def box(shot, origin, rect):
    x, y, w, h = rect
    return shot[origin[1] + y:origin[1] + y + h, origin[0] + x:origin[0] + x + w].astype(np.int16)


def display_of(slot_index, shot):
    x, y = slot(slot_index)
    return box(shot, (x, y), DISPLAY)


class AudioSession(Session):
    """The standalone on the JACK server, opened from a settings file that picks the device."""

    def __init__(self, procs, args, env, work, name, jack, state_text):
        self.procs, self.args, self.env, self.work, self.name = procs, args, env, work, name
        self.settings = Path(env["XDG_CONFIG_HOME"]) / "Halcyra.settings"
        write_settings(self.settings, state_text)
        self.proc = Standalone(procs, jack, args.standalone, env, name).proc
        self.take_window()


def envelope(x):
    """The magnitude of the analytic signal: a tone's level sample by sample."""
    spectrum = np.fft.fft(x.astype(np.float64))
    weights = np.zeros(len(x))
    weights[0] = 1.0
    weights[1:(len(x) + 1) // 2] = 2.0
    if len(x) % 2 == 0:
        weights[len(x) // 2] = 1.0
    return np.abs(np.fft.ifft(spectrum * weights))


def steps_in(x):
    """The largest change of slope from one sample to the next, and where it is."""
    second = np.abs(np.diff(x.astype(np.float64), 2))
    return float(second.max()), int(np.argmax(second)) + 1


def test_audio(args, work, env, procs):
    began = time.monotonic()
    mark = lambda what: print(f"[{time.monotonic() - began:5.1f} s] {what}")
    for tool in ("jackd", "jack_lsp", "jack_connect", "Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (scripts/install-deps.sh installs the host tools)")
    for exe in (args.standalone, args.renderer, args.jack_loop, args.host_state):
        if not exe or not Path(exe).exists():
            raise Failure(f"{exe} is not built")

    run([args.host_state, *AUDIO_STATE, "--settings-text", work / "state.txt"], env, timeout=60)
    jack = Jack(procs, env)
    jack.start()
    env["DISPLAY"] = start_xvfb(procs, work)
    for attempt in (1, 2):
        try:
            return play_and_drop(args, work, env, procs, jack, mark)
        except Inconclusive as reason:
            if attempt == 2:
                raise
            print(f"{reason}; once more")


class Inconclusive(Failure):
    """A step in a capture that had xruns: the gap may be the server's, not the plugin's."""


def play_and_drop(args, work, env, procs, jack, mark):
    s = AudioSession(procs, args, env, work, "audio", jack, (work / "state.txt").read_text().strip())
    silent = s.screenshot("silent")
    mark("opened")

    played = audio_signal()
    play_file, out_file = work / "play.f32", work / "captured.f32"
    played.tofile(play_file)
    loop = procs.start("loop", [args.jack_loop, "hxliving", str(play_file), str(SIGNAL_END), str(out_file), "90"],
                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, quit=lambda p: p.stdin.close())
    reader = LineReader(loop.stdout)
    try:
        reader.collect(lambda line: line == "ready", 1, 30, "the player")
    except Failure as failure:
        raise Stalled(str(failure))
    for ch in range(2):
        jack.connect(f"hxliving_play:out_{ch + 1}", Standalone.PORTS_IN[ch])
        jack.connect(Standalone.PORTS_OUT[ch], f"hxliving_rec:in_{ch + 1}")
    late_cycles = jack.late_cycles()
    loop.stdin.write(b"go\n")
    loop.stdin.flush()
    started = time.monotonic()
    mark("playing")

    # Two looks at the playing rack, a quarter of a second apart.
    time.sleep(max(0.0, LOOK_AT - (time.monotonic() - started)))
    s.rest_pointer()
    first = grab(s, "playing-1")
    time.sleep(0.25)
    second = grab(s, "playing-2")

    needle_moved = lambda rect_of: mean_difference(rect_of(first), rect_of(silent))
    for what, rect_of in (("FET", lambda shot: display_of(2, shot)), ("opto", lambda shot: display_of(4, shot)),
                          ("limiter", lambda shot: box(shot, (0, 0), LIMITER_METER))):
        print(f"{what} meter differs from rest by {needle_moved(rect_of):.2f}")
    check(needle_moved(lambda shot: display_of(2, shot)) > 0.5, "the FET needle left its rest")
    check(needle_moved(lambda shot: display_of(4, shot)) > 0.5, "the opto needle left its rest")
    for what, index in (("waveform scope", 0), ("pre-width imager", 1), ("post-width imager", 3)):
        lit = mean_difference(display_of(index, first), display_of(index, silent))
        moving = mean_difference(display_of(index, second), display_of(index, first))
        check(lit > 1.0 and moving > 0.2,
              f"the {what} draws the signal (differs from dark by {lit:.2f}, from a quarter second before by "
              f"{moving:.2f})")

    # A module moved while the tone plays.
    hold_and_move(s, faceplate_point(AUDIO_SWAP[0]), [(faceplate_point(AUDIO_SWAP[1])[0], 300)])
    grab(s, "held")
    xdotool(s.env, "mouseup", "1")
    dropped_at = time.monotonic() - started
    print(f"dropped {dropped_at:.1f} s after the signal started")

    try:
        code = loop.wait(90)
    except subprocess.TimeoutExpired:
        raise Failure("the player did not finish")
    check(code == 0, f"the player recorded the standalone's output (exit {code})")
    xruns = int(reader.collect(lambda line: line.startswith("xruns "), 1, 5, "the xrun count")[0].split()[1])
    xruns = max(xruns, jack.late_cycles() - late_cycles)
    print(f"{SIGNAL_END / RATE:.1f} s of signal played in {time.monotonic() - started:.1f} s")

    mark("played")
    time.sleep(1.5)  # past the signal's own second of silence: needles home, phosphor dark
    rested = s.screenshot("rested")
    _, blob = s.close()
    mark("closed")
    expected = encode(AUDIO_SWAPPED)
    check(state_parameter(blob, "ROUTING_STATE") == expected,
          f"the drop while playing saved ROUTING_STATE {expected} ({state_parameter(blob, 'ROUTING_STATE')})")
    compare(rested, snapshot_of(args, env, work, "rested", blob),
            "after the signal: needles at rest, scope and imagers dark, the new order")

    # The captured audio around the drop: the dip falls and rises smoothly, with no step.
    captured = np.fromfile(out_file, np.float32).reshape(-1, 2)
    level = envelope(captured[:, 0])
    inside = slice(TONE_START + RATE // 2, TONE_END - RATE // 10)
    steady = float(np.median(level[inside]))
    bottom = inside.start + int(np.argmin(level[inside]))
    check(level[bottom] < DIP_DEPTH * steady,
          f"the routing dip shows in the output: the level falls from {steady:.3f} to {level[bottom]:.4f} "
          f"at {bottom / RATE:.3f} s")
    fall = bottom - int(np.nonzero(level[:bottom] > 0.9 * steady)[0][-1])
    rise = int(np.nonzero(level[bottom:] > 0.9 * steady)[0][0])
    check(fall >= DIP_SHORTEST * RATE and rise >= DIP_SHORTEST * RATE,
          f"it falls over {fall / RATE * 1000:.1f} ms and rises over {rise / RATE * 1000:.1f} ms, not at once")
    around = slice(bottom - RATE // 5, bottom + RATE // 5)
    for ch in range(2):
        largest, at = steps_in(captured[around, ch])
        message = (f"channel {ch + 1}: no step around the drop (largest change of slope {largest:.4f} at "
                   f"{(around.start + at) / RATE:.3f} s)")
        if largest >= CLICK_LEVEL and xruns:
            raise Inconclusive(f"{message} failed, with {xruns} xrun(s) in the capture")
        check(largest < CLICK_LEVEL, message)


CPU_SECONDS, CPU_SIGNAL = 20.0, 26.0


def stat_seconds(stat):
    """The name and the user plus system CPU time so far in a /proc stat file's text."""
    # The name sits in parentheses and may hold any character, a ")" too.
    head, tail = stat.rsplit(")", 1)
    fields = tail.split()
    return head.split("(", 1)[1], (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_seconds(pid):
    """User plus system CPU time of a process so far."""
    return stat_seconds(Path(f"/proc/{pid}/stat").read_text())[1]


def thread_seconds(pid):
    """User plus system CPU time so far of each of a process's threads, by id, with its name."""
    threads = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            threads[int(task.name)] = stat_seconds((task / "stat").read_text())
        except OSError:
            pass  # a thread that ended meanwhile
    return threads


def threads_used(pid, before, after, wall):
    """The threads' shares of a core between two thread_seconds, the largest first; the
    process's first thread is the message thread, where the editor does all its work."""
    shares = []
    for tid, (name, seconds) in after.items():
        label = "message thread" if tid == pid else f"{name} {tid}"
        shares.append((label, 100 * (seconds - before.get(tid, (name, 0.0))[1]) / wall))
    return sorted(shares, key=lambda share: -share[1])


# A screen that reports its refresh rate, as a desktop's does. Xvfb's has none, and the
# framework then runs its vblank callbacks at 100 Hz, not at the 60 of a common monitor.
SIXTY_HERTZ_SIZE = (1600, 1000)
SIXTY_HERTZ_MODE = "{}x{}_60".format(*SIXTY_HERTZ_SIZE)
SIXTY_HERTZ_CONFIG = f"""Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "{SIXTY_HERTZ_MODE}" 132.75 1600 1696 1864 2128 1000 1003 1009 1039 -hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "{SIXTY_HERTZ_MODE}"
    EndSubSection
EndSection
"""
DUMMY_DRIVER = Path("/usr/lib/xorg/modules/drivers/dummy_drv.so")


def start_sixty_hertz_screen(procs, work):
    """An X server with a 60 Hz screen (Xorg's dummy driver), or None where it is missing.
    The work-area hint a window manager would set makes the framework read the screen's
    modes, and so its rate."""
    if not (shutil.which("Xorg") and shutil.which("xprop") and DUMMY_DRIVER.exists()):
        return None
    config = work / "sixty-hertz.conf"
    config.write_text(SIXTY_HERTZ_CONFIG)
    display = start_x_server(procs, "xorg", lambda number, fd: [
        "Xorg", f":{number}", "-displayfd", str(fd), "-config", str(config), "-noreset", "-nolisten", "tcp",
        "-logfile", str(work / "xorg.log")])
    width, height = SIXTY_HERTZ_SIZE
    run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", f"0, 0, {width}, {height}"],
        dict(os.environ, DISPLAY=display))
    return display


def measure_cpu(args, work, env, procs, jack, signal, run_number):
    """One session of the standalone: its CPU time over CPU_SECONDS of the signal, with the
    pointer resting over the editor, as it does while one watches the meters."""
    app = Standalone(procs, jack, args.standalone, env, f"cpu{run_number}")
    geometry = window_geometry(env, find_window(env, "Halcyra"))
    xdotool(env, "mousemove", str(geometry["X"] + geometry["WIDTH"] // 2), str(geometry["Y"] + geometry["HEIGHT"] // 2))
    name = f"hxcpu{run_number}"
    loop = procs.start(f"loop{run_number}", [args.jack_loop, name, str(work / "cpu.f32"), str(len(signal)),
                                             str(work / "out.f32"), "90"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    LineReader(loop.stdout).collect(lambda line: line == "ready", 1, 30, "the player")
    for ch in range(2):
        jack.connect(f"{name}_play:out_{ch + 1}", Standalone.PORTS_IN[ch])
        jack.connect(Standalone.PORTS_OUT[ch], f"{name}_rec:in_{ch + 1}")
    loop.stdin.write(b"go\n")
    loop.stdin.flush()
    time.sleep(3.0)
    pid = app.proc.pid
    begin_threads, begin_cpu, begin_wall = thread_seconds(pid), process_seconds(pid), time.monotonic()
    time.sleep(CPU_SECONDS)
    used, wall = process_seconds(pid) - begin_cpu, time.monotonic() - begin_wall
    threads = threads_used(pid, begin_threads, thread_seconds(pid), wall)
    loop.wait(60)
    app.close_window()
    return used, wall, threads


def test_cpu(args, work, env, procs, figures):
    """Not a test: the standalone's CPU use with every display moving, less what the same
    audio costs to process offline (halcyra-render --bench of the state's settings), in
    --runs fresh sessions of the standalone: on a shared machine one session can differ
    from the next by a good part of the figure, so the median is the figure. The sessions'
    figures are added to figures."""
    run([args.host_state, *AUDIO_STATE, "--settings-text", work / "state.txt"], env, timeout=60)
    display = None if args.screen == "xvfb" else start_sixty_hertz_screen(procs, work)
    if display is None:
        print("screen: Xvfb, no refresh rate: the editor's frames come at the framework's 100 Hz"
              + ("" if args.screen == "xvfb" else " (Xorg's dummy driver, xserver-xorg-video-dummy, is not installed)"))
        display = start_xvfb(procs, work)
    else:
        print(f"screen: Xorg's dummy driver at 60 Hz ({SIXTY_HERTZ_MODE})")
    env["DISPLAY"] = display
    silence = bool(os.environ.get("HALCYRA_CPU_SILENCE"))
    if silence:
        print("the signal is silence: the displays rest")
    frames = int(CPU_SIGNAL * RATE)
    t = np.arange(frames) / RATE
    signal = np.stack([0.5 * np.sin(2 * np.pi * 110 * t), 0.4 * np.sin(2 * np.pi * 165 * t + 0.7)], 1)
    if silence:
        signal[:] = 0.0
    signal.astype(np.float32).tofile(work / "cpu.f32")

    sessions = []
    for number in range(1, args.runs + 1):
        write_settings(Path(env["XDG_CONFIG_HOME"]) / "Halcyra.settings", (work / "state.txt").read_text().strip())
        # A server for each session: one that a session's clients have left can refuse the
        # next session's first client ("Cannot notify add client").
        jack = Jack(procs, env)
        jack.start()
        sessions.append(measure_cpu(args, work, env, procs, jack, signal, number))
        jack.stop()

    bench = json.loads(run([args.renderer, "--bench", "--json", "--seconds", "10",
                            *[a for a in AUDIO_STATE if a not in ("--preset", "1")]], env, timeout=300))
    ns = {s["name"]: s["nsPerFrame"] for s in bench["scenarios"]}
    print(f"processing the same audio offline: {ns['custom']:.0f} ns a frame "
          f"({100 * ns['custom'] * 1e-9 * RATE:.2f} % of a core); all stages at 2x: {ns['all-2x']:.0f} ns a frame")
    editor, message_thread = [], []
    for number, (used, wall, threads) in enumerate(sessions, 1):
        editor.append(100 * (used - ns["custom"] * 1e-9 * RATE * wall) / wall)
        message_thread.append(dict(threads)["message thread"])
        print(f"session {number}: the standalone {used:.2f} s of CPU in {wall:.1f} s ({100 * used / wall:.2f} % of a core), "
              f"the editor and the wrapper {editor[-1]:.2f} %")
        print(f"session {number} by thread: "
              + ", ".join(f"{label} {share:.2f} %" for label, share in threads if share >= 0.05))
    for what, values in (("the editor and the wrapper", editor), ("the message thread", message_thread)):
        if len(values) > 1:
            print(f"{what}, median of {len(values)} sessions: {float(np.median(values)):.2f} % of a core "
                  f"({min(values):.2f} to {max(values):.2f})")
        else:
            print(f"{what}: {values[0]:.2f} % of a core")
    figures.extend(editor)


# The measurement of --beside's standalone runs as a second copy of this script; its JACK
# server and screen are its own, so that neither session disturbs the other's windows.
BESIDE_ENV = "HALCYRA_CPU_BESIDE"
SESSION_FIGURE = re.compile(r"^session (\d+): .* the editor and the wrapper (-?[\d.]+) %$")


def start_beside(args):
    """The same measurement of the other standalone, started now, so that its sessions run
    at the same time as this one's and both see the same load of the machine."""
    command = [sys.executable, __file__, "cpu", "--standalone", args.beside, "--renderer", args.renderer,
               "--jack-loop", args.jack_loop, "--host-state", args.host_state, "--screen", args.screen,
               "--runs", str(args.runs)]
    env = dict(os.environ, **{BESIDE_ENV: "1"})
    if args.beside_at_rest:
        env["HALCYRA_CPU_SILENCE"] = "1"
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def report_beside(mine, beside):
    """Waits for the other measurement and sets its sessions against this one's, one by one."""
    output, _ = beside.communicate(timeout=600)
    others = {}
    for line in output.splitlines():
        print(f"beside: {line}")
        match = SESSION_FIGURE.match(line)
        if match:
            others[int(match.group(1))] = float(match.group(2))
    pairs = [(figure, others[n]) for n, figure in enumerate(mine, 1) if n in others]
    if beside.returncode != 0 or not pairs:
        print("the measurement beside did not complete")
        return 1
    differences = [m - o for m, o in pairs]
    print(f"this build less the one beside, session by session: {' '.join(f'{d:+.2f}' for d in differences)}; "
          f"median {float(np.median(differences)):+.2f} points of a core, lower in {sum(d < 0 for d in differences)} "
          f"of {len(differences)}")
    return 0


def positive_count(text):
    """An argument that counts something: a whole number of at least 1."""
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"'{text}' is not a count of 1 or more")
    return int(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["drag", "audio", "cpu"])
    parser.add_argument("--standalone", required=True)
    parser.add_argument("--renderer", required=True)
    parser.add_argument("--jack-loop")
    parser.add_argument("--host-state")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--screen", choices=["60hz", "xvfb"], default="60hz",
                        help="cpu: a 60 Hz screen where Xorg's dummy driver is installed, or Xvfb")
    parser.add_argument("--runs", type=positive_count, default=1,
                        help="cpu: sessions of the standalone to measure (median)")
    parser.add_argument("--beside", metavar="EXE",
                        help="cpu: another build's standalone, measured at the same time on a JACK server and "
                             "screen of its own, with the difference session by session")
    parser.add_argument("--beside-at-rest", action="store_true",
                        help="cpu: the standalone beside plays silence, so its displays rest")
    args = parser.parse_args()
    if args.beside and args.mode != "cpu":
        parser.error("--beside belongs to the cpu mode")
    if args.beside_at_rest and not args.beside:
        parser.error("--beside-at-rest needs --beside")
    for option in ("standalone", "renderer", "jack_loop", "host_state", "beside"):
        if getattr(args, option):
            setattr(args, option, str(Path(getattr(args, option)).resolve()))

    if args.mode == "drag":
        return run_in_work_folder("the rack's drag and drop", lambda work, env, procs: test_drag(args, work, env, procs),
                                  keep=args.keep, env_extra={"JACK_NO_START_SERVER": "1"})
    if args.mode == "cpu":
        beside = start_beside(args) if args.beside else None
        try:
            label = "the editor's CPU use" + (" beside" if os.environ.get(BESIDE_ENV) else "")
            figures = []
            code = run_in_work_folder(label, lambda work, env, procs: test_cpu(args, work, env, procs, figures),
                                      keep=args.keep)
            return max(code, report_beside(figures, beside)) if beside is not None else code
        finally:
            if beside is not None and beside.poll() is None:
                beside.kill()
                beside.wait()
    return run_in_work_folder("the rack with audio", lambda work, env, procs: test_audio(args, work, env, procs),
                              keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
