#!/usr/bin/env python3
"""Halcyra's editor in the standalone window, driven with the mouse as a person would.

    editor_test.py standalone|lv2 --standalone EXE --lv2-bundle DIR --renderer EXE

standalone: the standalone runs under Xvfb with no audio device. Each session starts it from a
prepared settings file, clicks, drags and double-clicks with xdotool, takes a screenshot,
and closes the window through the title bar's close button, which makes the wrapper save
the plugin state. The checks read that state, and compare the window's pixels with
`halcyra-render --snapshot` of the very same state: what the user saw must be what the
snapshot shows.

Sessions:
  preset-previous   the left preset key wraps from the first preset to the last
  preset-next-list  the right key wraps from the last to the first; the LCD's list loads
                    the preset picked
  controls          the oversampling switch's tooltip, shown while the pointer rests on it
                    and gone when the pointer leaves the editor; a module's bypass LED, a
                    ratio button, a knob dragged, the oversampling switch, a ZAP! fader; the
                    overlay opened from the logo and closed by a click over the MIX knob,
                    which stays where it was
  double-click      the dragged knob double-clicked back to its default

lv2: the LV2 bundle in jalv.gtk3 on a JACK server of its own shows Halcyra's own editor,
  pixel for pixel what --snapshot draws for the defaults.

Exit 0 pass, 1 fail, 77 skip (a tool is missing). Every process started here is ended by
its id.
"""

import argparse
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from host_test import (URI, Failure, Jack, Skip, check, find_window, juce_base64_decode, np, parse_args,
                       require_tools, run, run_in_work_folder, start_xvfb, state_parameter, window_geometry,
                       xdotool)

EDITOR_W, EDITOR_H = 1280, 760

# Where the controls sit on the rack, in editor coordinates. The default order (routing
# state 13) is saturation, pre-width, FET, post-width, opto.
FET_SLOT_X = 68 + 198 * 2
OPTO_SLOT_X = 68 + 198 * 4
FET_BYPASS_LED = (FET_SLOT_X + 190 - 34 + 14, 68 + 7 + 13)
FET_RATIO_8 = (FET_SLOT_X + 44 + 15, 68 + 514 + 12)
OPTO_GAIN_KNOB = (OPTO_SLOT_X + 11 + 40, 68 + 156 + 38)
OVERSAMPLING_SWITCH = (998 + 112, 13 + 23)
GLUE_TRACK = (364 + 19, 720)  # the fader at 0 %; it reaches 100 % about 107 points further
MIX_KNOB = (1090 + 45, 108 + 38)
LOGO = (120, 36)
PRESET_PREVIOUS = (662 + 13, 23 + 14)
PRESET_NEXT = (662 + 312 - 13, 23 + 14)
PRESET_LCD = (662 + 156, 23 + 14)

# Window pixels against the snapshot: the same drawing code at the same scale should agree
# exactly; this leaves room for the odd anti-aliased edge and nothing more.
MAX_MEAN_DIFFERENCE = 1.0
MAX_DIFFERING_SHARE = 0.002
DIFFERING_LEVEL = 24
TOOLTIP_REST = 1.5  # seconds on a control: the tip waits 0.7 s for the pointer to rest

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
{state}</PROPERTIES>
"""


class Session:
    """One run of the standalone: start, find the editor on screen, act, close, read back."""

    def __init__(self, procs, args, env, work, name, state_text=None):
        self.procs, self.args, self.env, self.work, self.name = procs, args, env, work, name
        self.settings = Path(env["XDG_CONFIG_HOME"]) / "Halcyra.settings"
        self.settings.parent.mkdir(parents=True, exist_ok=True)
        state = f'  <VALUE name="filterState" val="{state_text}"/>\n' if state_text else ""
        self.settings.write_text(SETTINGS.format(state=state))
        self.proc = procs.start(name, [args.standalone], env=env)
        self.take_window()

    def take_window(self):
        """Finds the standalone's window and the editor in it, once it has painted."""
        self.window = find_window(self.env, "Halcyra")
        geometry = window_geometry(self.env, self.window)
        self.x, self.y = geometry["X"], geometry["Y"]
        self.width, self.height = geometry["WIDTH"], geometry["HEIGHT"]
        time.sleep(1.0)  # the first paint
        self.origin = self.find_editor()

    def find_editor(self):
        """The editor's top-left on screen: it fills the window below the wrapper's own bars."""
        left = self.x + (self.width - EDITOR_W) // 2
        top = self.y + self.height - EDITOR_H - (self.width - EDITOR_W) // 2
        check(self.width >= EDITOR_W and self.height >= EDITOR_H,
              f"{self.name}: the window ({self.width} x {self.height}) holds the 1280 x 760 editor")
        return left, top

    def at(self, point):
        return str(self.origin[0] + point[0]), str(self.origin[1] + point[1])

    def click(self, point, what, repeat=1):
        xdotool(self.env, "mousemove", *self.at(point))
        time.sleep(0.15)
        xdotool(self.env, "click", "--repeat", str(repeat), "--delay", "90", "1")
        time.sleep(0.4)
        print(f"{self.name}: clicked {what}")

    def drag(self, start, end, what, steps=14):
        xdotool(self.env, "mousemove", *self.at(start))
        time.sleep(0.15)
        xdotool(self.env, "mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            xdotool(self.env, "mousemove", *self.at((x, y)))
            time.sleep(0.03)
        xdotool(self.env, "mouseup", "1")
        time.sleep(0.4)
        print(f"{self.name}: dragged {what}")

    def rest_pointer(self):
        """Off the editor, so no control is hovered and no tooltip shows."""
        xdotool(self.env, "mousemove", str(self.x + self.width // 2), str(self.y + 8))
        time.sleep(0.8)

    def hover(self, point, what, steps=6):
        """Onto a control in a few moves, as a hand brings the pointer there, and no click."""
        start = (point[0] - 120, point[1] + 160)
        for i in range(1, steps + 1):
            xdotool(self.env, "mousemove", *self.at((start[0] + (point[0] - start[0]) * i // steps,
                                                     start[1] + (point[1] - start[1]) * i // steps)))
            time.sleep(0.03)
        print(f"{self.name}: the pointer on {what}")

    def screenshot(self, tag, timeout=10.0, rest=True):
        """The editor once it has settled: two grabs in a row alike (a loaded machine paints late).
        The pointer is first taken off the editor, unless rest is False."""
        if rest:
            self.rest_pointer()
        raw = self.work / f"{self.name}-{tag}.rgb"
        previous = None
        deadline = time.monotonic() + timeout
        while True:
            run(["import", "-window", "root", "-crop", f"{EDITOR_W}x{EDITOR_H}+{self.origin[0]}+{self.origin[1]}",
                 "-depth", "8", f"rgb:{raw}"], self.env)
            shot = np.fromfile(raw, np.uint8).reshape(EDITOR_H, EDITOR_W, 3)
            if (previous is not None and np.array_equal(shot, previous)) or time.monotonic() > deadline:
                break
            previous = shot
            time.sleep(0.3)
        run(["convert", "-size", f"{EDITOR_W}x{EDITOR_H}", "-depth", "8", f"rgb:{raw}",
             self.work / f"{self.name}-{tag}.png"], self.env)
        return shot

    def close(self):
        """The close button of the wrapper's title bar; the wrapper saves the state then."""
        xdotool(self.env, "mousemove", str(self.x + self.width - 20), str(self.y + 16), "click", "1")
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name}: the standalone did not quit when its close button was clicked")
        match = re.search(r'<VALUE name="filterState" val="([^"]+)"', self.settings.read_text())
        check(match is not None, f"{self.name}: closing the window saved the plugin state")
        blob = juce_base64_decode(match.group(1))
        check(blob[:4] == b"VC2!", f"{self.name}: the saved state is a Halcyra state")
        return match.group(1), blob


def preset_of(blob):
    match = re.search(rb'<Parameters[^>]*\spreset="(\d+)"', blob)
    return int(match.group(1)) if match else None


def snapshot_of(args, env, work, name, blob):
    """halcyra-render --snapshot of a state (the defaults when empty), as RGB pixels at 1x."""
    state, png, raw = work / f"{name}.state", work / f"{name}-snapshot.png", work / f"{name}-snapshot.rgb"
    state.write_bytes(blob)
    restore = ["--state-in", state] if blob else []
    run([args.renderer, "--snapshot", png, "--scale", "1", *restore], env, timeout=60)
    run(["convert", png, "-alpha", "off", "-depth", "8", f"rgb:{raw}"], env)
    return np.fromfile(raw, np.uint8).reshape(EDITOR_H, EDITOR_W, 3)


def compare(window, snapshot, what):
    difference = np.abs(window.astype(np.int16) - snapshot.astype(np.int16))
    mean = float(difference.mean())
    share = float((difference.max(axis=2) > DIFFERING_LEVEL).mean())
    check(mean < MAX_MEAN_DIFFERENCE and share < MAX_DIFFERING_SHARE,
          f"{what}: the window matches --snapshot of its state (mean difference {mean:.3f}, "
          f"{share * 100:.3f} % of pixels differ by more than {DIFFERING_LEVEL})")


def finish(session, args, env, work, shot, what):
    """Closes the session, compares its last screenshot with the snapshot of the state it saved."""
    text, blob = session.close()
    compare(shot, snapshot_of(args, env, work, session.name, blob), what)
    return text, blob


def open_display(args, work, env, procs, *extra_tools):
    """Checks the window-test tools and builds, and starts an X server for the test."""
    require_tools("Xvfb", "xdotool", "import", "convert", *extra_tools)
    for exe in (args.standalone, args.renderer):
        if not Path(exe).exists():
            raise Failure(f"{exe} is not built")
    env["DISPLAY"] = start_xvfb(procs, work)


def test_editor(args, work, env, procs):
    open_display(args, work, env, procs)

    # The left key wraps from the first preset to the last.
    s = Session(procs, args, env, work, "preset-previous")
    s.click(PRESET_PREVIOUS, "the previous-preset key")
    shot = s.screenshot("after")
    text, blob = finish(s, args, env, work, shot, "previous key")
    check(preset_of(blob) == 9, f"the previous key from preset 0 loaded preset 9 (saved {preset_of(blob)})")

    # The right key wraps back to the first; the list loads the one picked.
    s = Session(procs, args, env, work, "preset-next-list", text)
    s.click(PRESET_NEXT, "the next-preset key")
    compare(s.screenshot("after-next"), snapshot_of(args, env, work, "preset-0", b""), "after the next key")
    s.click(PRESET_LCD, "the preset LCD")
    # The list opens below the LCD, one item a row; "Room Pump" is the third.
    s.click((PRESET_LCD[0] - 80, PRESET_LCD[1] + 14 + 11 + 22 * 2), "the third item of the preset list")
    shot = s.screenshot("after-list")
    text, blob = finish(s, args, env, work, shot, "after the list")
    check(preset_of(blob) == 2, f"the list loaded preset 2 (saved {preset_of(blob)})")

    # The controls, from a fresh start at the defaults.
    s = Session(procs, args, env, work, "controls")
    defaults = snapshot_of(args, env, work, "defaults", b"")
    compare(s.screenshot("opened"), defaults, "as opened")
    # A control's tooltip shows beside the pointer once it rests there, and goes when the
    # pointer leaves the editor.
    s.hover(OVERSAMPLING_SWITCH, "the oversampling switch")
    time.sleep(TOOLTIP_REST)
    hovered = s.screenshot("tooltip", rest=False)
    x, y = OVERSAMPLING_SWITCH
    around = (slice(y, y + 80), slice(x - 340, x + 40))
    changed = float((np.abs(hovered[around].astype(np.int16) - defaults[around].astype(np.int16)).max(axis=2)
                     > DIFFERING_LEVEL).mean())
    check(changed > 0.03, f"resting on the oversampling switch showed its tooltip beside the pointer "
                          f"({changed * 100:.1f} % of the pixels there changed)")
    compare(s.screenshot("tooltip-gone"), defaults, "after the pointer left the editor")
    s.click(FET_BYPASS_LED, "the FET module's bypass LED")
    s.click(FET_RATIO_8, "the FET's 8:1 ratio button")
    s.drag(OPTO_GAIN_KNOB, (OPTO_GAIN_KNOB[0], OPTO_GAIN_KNOB[1] - 60), "the opto's GAIN knob up")
    s.click(OVERSAMPLING_SWITCH, "the oversampling switch")
    s.click((GLUE_TRACK[0] + 50, GLUE_TRACK[1]), "the GLUE fader's track halfway")
    s.click(LOGO, "the logo")
    overlay = s.screenshot("overlay")
    check(float(overlay.mean()) < 0.5 * float(defaults.mean()),
          "the information page covers the rack after a click on the logo")
    s.click(MIX_KNOB, "the MIX knob under the information page")
    shot = s.screenshot("after")
    text, blob = finish(s, args, env, work, shot, "after the controls")

    value = lambda parameter: state_parameter(blob, parameter)
    check(value("FET_BYPASS") == 0.0, f"the bypass LED put the FET in (FET_BYPASS {value('FET_BYPASS')})")
    check(value("FET_RATIO") == 1.0, f"the 8:1 button set the ratio index to 1 ({value('FET_RATIO')})")
    check(value("OPTO_GAIN") > 1.0, f"dragging the GAIN knob up raised it ({value('OPTO_GAIN')} dB)")
    check(value("OS_RENDER") == 1.0, f"the oversampling switch chose 4x ({value('OS_RENDER')})")
    check(10.0 < value("ZAP_GLUE") < 95.0, f"a click on the GLUE track moved the fader ({value('ZAP_GLUE')} %)")
    check(value("MIX") == 100.0, f"the click that closed the page left MIX alone ({value('MIX')} %)")

    # The dragged knob double-clicked back.
    s = Session(procs, args, env, work, "double-click", text)
    s.click(OPTO_GAIN_KNOB, "the GAIN knob twice", repeat=2)
    shot = s.screenshot("after")
    _, blob = finish(s, args, env, work, shot, "after the double-click")
    check(state_parameter(blob, "OPTO_GAIN") == 0.0,
          f"a double-click returned GAIN to 0 dB ({state_parameter(blob, 'OPTO_GAIN')})")
    check(state_parameter(blob, "FET_RATIO") == 1.0, "and left the rest of the state as it was")


def window_pixels(env, work, window, name):
    geometry = window_geometry(env, window)
    w, h = geometry["WIDTH"], geometry["HEIGHT"]
    raw = work / f"{name}.rgb"
    run(["import", "-window", "root", "-crop", f"{w}x{h}+{geometry['X']}+{geometry['Y']}", "-depth", "8",
         f"rgb:{raw}"], env)
    run(["convert", "-size", f"{w}x{h}", "-depth", "8", f"rgb:{raw}", work / f"{name}.png"], env)
    return np.fromfile(raw, np.uint8).reshape(h, w, 3)


def test_lv2(args, work, env, procs):
    for tool in ("jackd", "jack_lsp", "jalv.gtk3", "Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (scripts/install-deps.sh installs the host tools)")
    env["LV2_PATH"] = str(Path(args.lv2_bundle).parent)
    del env["JACK_NO_START_SERVER"]
    jack = Jack(procs, env)
    jack.start()
    env["DISPLAY"] = start_xvfb(procs, work)
    procs.start("jalv-gtk3", ["jalv.gtk3", "--jack-name", "hxeditorlv2", URI], stdin=subprocess.PIPE, env=env)
    jack.wait_for_ports(["hxeditorlv2:audio_out_2"], "jalv.gtk3")
    window = find_window(env, "Halcyra")
    time.sleep(2.0)  # the plugin's window embedded and painted
    shown = window_pixels(env, work, window, "jalv-gtk3")
    snapshot = snapshot_of(args, env, work, "lv2-defaults", b"")

    # The host puts its menu bar above the plugin's window: find the editor below it.
    height, width = shown.shape[:2]
    check(width >= EDITOR_W and height >= EDITOR_H,
          f"jalv.gtk3's window ({width} x {height}) is large enough for the 1280 x 760 editor")
    best = min(((float(np.abs(shown[y:y + EDITOR_H:8, x:x + EDITOR_W:8].astype(np.int16)
                              - snapshot[::8, ::8].astype(np.int16)).mean()), x, y)
                for y in range(0, height - EDITOR_H + 1) for x in range(0, width - EDITOR_W + 1)))
    _, x, y = best
    print(f"the editor sits at ({x}, {y}) in jalv.gtk3's window")
    compare(shown[y:y + EDITOR_H, x:x + EDITOR_W], snapshot, "jalv.gtk3 showing the plugin's own window")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host", choices=["standalone", "lv2"])
    args = parse_args(parser, ["standalone", "lv2-bundle", "renderer"])

    # The standalone runs without audio and must not reach or start anyone's JACK server;
    # the LV2 host runs on a server of its own name.
    test = {"standalone": test_editor, "lv2": test_lv2}[args.host]
    return run_in_work_folder(f"editor in {args.host}", lambda work, env, procs: test(args, work, env, procs),
                              keep=args.keep, env_extra={"JACK_NO_START_SERVER": "1"})


if __name__ == "__main__":
    sys.exit(main())
