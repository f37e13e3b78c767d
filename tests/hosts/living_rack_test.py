#!/usr/bin/env python3
"""The rack alive in the standalone window: modules moved with the mouse, displays moving.

    living_rack_test.py drag  --standalone EXE --renderer EXE
    living_rack_test.py audio --standalone EXE --renderer EXE --jack-loop EXE --host-state EXE

drag:  under Xvfb with no audio device. The FET module is picked up by its faceplate and
       dropped on the first slot: while it is held its slot shows the empty-slot picture and
       the target slot is lit; after the drop the window shows exactly what --snapshot draws
       for the order saved on closing, which is the swapped one. A drop on the module's own
       slot and a release outside the window leave ROUTING_STATE as it was.
audio: see test_audio below.

Exit 0 pass, 1 fail, 77 skip (a tool is missing). Every process started here is ended by
its id.
"""

import argparse
import shutil
import sys
import time
from pathlib import Path

from editor_test import EDITOR_H, EDITOR_W, Session, compare, snapshot_of
from host_test import Failure, Skip, check, np, run, run_in_work_folder, start_xvfb, state_parameter, xdotool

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
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (scripts/install-deps.sh installs the X tools)")
    for exe in (args.standalone, args.renderer):
        if not Path(exe).exists():
            raise Failure(f"{exe} is not built")
    env["DISPLAY"] = start_xvfb(procs, work)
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


def test_audio(args, work, env, procs):
    raise Skip("the audio session is not written yet")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["drag", "audio"])
    parser.add_argument("--standalone", required=True)
    parser.add_argument("--renderer", required=True)
    parser.add_argument("--jack-loop")
    parser.add_argument("--host-state")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    for option in ("standalone", "renderer", "jack_loop", "host_state"):
        if getattr(args, option):
            setattr(args, option, str(Path(getattr(args, option)).resolve()))

    if args.mode == "drag":
        return run_in_work_folder("the rack's drag and drop", lambda work, env, procs: test_drag(args, work, env, procs),
                                  keep=args.keep, env_extra={"JACK_NO_START_SERVER": "1"})
    return run_in_work_folder("the rack with audio", lambda work, env, procs: test_audio(args, work, env, procs),
                              keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
