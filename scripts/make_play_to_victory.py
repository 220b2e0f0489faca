#!/usr/bin/env python3
"""Writes content/input/PlayToVictory.json: the road of PlayToTheFight, then the arena fight.

Run by hand after changing the fight below; the output is checked in and played by the full-game
test, which pins its counts and score, so re-read those from a run after any change here.

    scripts/make_play_to_victory.py
"""

import json
import math
import pathlib

RATE = 72  # frames a second, the runner's default
ROOT = pathlib.Path(__file__).resolve().parent.parent
INPUT = ROOT / "content" / "input"

# When things happen in the fight, in seconds from the start of the script.
SWEEP = (30.25, 40.25)  # the right foot's tracker sweeps round
FIREBALL_THROW = 42.5  # the second Fireball leaves the hand, a grunt standing in its way
BATON_GRAB = 44  # the left hand leaves the circle for the baton

DESCRIPTION = (
    "The road of PlayToTheFight (Norsk, 172 on the keypad, calibration at 1.76 m, the hub and the "
    "fight door), then in SceneCombatArena: foot trackers on and a right-foot kick at 4 m/s once "
    "they have calibrated, the Fireball held on key 2 for 2.5 s and thrown straight ahead, then "
    "both fists closed and swung round the body at 1.2 m, half a turn apart, one turn in 2.5 s "
    "(3 m/s), until the 300 s session times out and SceneVictory loads; from 30.25 s to 40.25 s "
    "the right foot's tracker sweeps round at 0.5 m high (4 m/s) kicking the grunts; the Fireball "
    "is held again from 40 s and thrown at 42.5 s, the right hand opened for a moment, into the "
    "grunt standing ahead; from 44 s the left hand takes the baton off the floor, by (0.6, 0, "
    "0.65), and swings it with the fists to the end."
)


def frame(seconds):
    return round(seconds * RATE)


class Timeline:
    """Entries written sorted by frame, in the order they were added within a frame."""

    def __init__(self):
        self.entries = []

    def add(self, at, **entry):
        self.entries.append({"frame": at, **entry})

    def place(self, at, device, position, digits=3):
        self.add(at, device=device, set={"devicePosition": [round(v, digits) for v in position]})

    def press(self, at, device, **values):
        self.add(at, device=device, set=values)

    def key(self, down, up, name):
        self.add(down, keyDown=name)
        self.add(up, keyUp=name)

    def sorted(self):
        return sorted(self.entries, key=lambda entry: entry["frame"])


def straight(timeline, device, start, frames, x, y, z_from, z_to):
    """One entry a frame along z, from z_from to z_to over `frames` frames."""
    for i in range(frames + 1):
        z = z_from + (z_to - z_from) * i / frames
        timeline.place(start + i, device, [x, y, z], digits=4)


def move(timeline, device, start, frames, start_position, end_position):
    """One entry a frame on the straight line after `start`; returns the frame it arrives."""
    for i in range(1, frames + 1):
        w = i / frames
        timeline.place(start + i, device,
                       [a + (b - a) * w for a, b in zip(start_position, end_position)])
    return start + frames


def circle(radius, height, angle):
    return [radius * math.sin(angle), height, radius * math.cos(angle)]


def fight(timeline):
    # Foot trackers on; they calibrate a second later.
    timeline.add(360, connect="lf", preset="LeftTracker")
    timeline.add(360, connect="rf", preset="RightTracker")
    timeline.add(360, device="lf", set={"devicePosition": [-0.1, 0.08, 0]})
    timeline.add(360, device="rf", set={"devicePosition": [0.1, 0.08, 0]})

    # A right-foot kick: 1 m forward at 0.5 m high in a quarter second, back down and home slowly.
    straight(timeline, "rf", 540, 18, 0.1, 0.5, 0.0, 1.0)
    straight(timeline, "rf", 576, 72, 0.1, 0.08, 1.0, 0.0)

    # The first Fireball, charged with open hands; it flies straight ahead, where no grunt is yet.
    timeline.key(684, 864, "2")

    # Both fists closed, swung round the body half a turn apart, every 6 frames, to the end; the
    # left hand leaves the circle once to take the baton off the floor.
    swing_start, swing_end, swing_turn = 936, frame(306), 180
    grab_leave = frame(BATON_GRAB)
    grab_back = grab_leave + 126
    timeline.press(swing_start, "left", grip=1.0, trigger=1.0)
    timeline.press(swing_start, "right", grip=1.0, trigger=1.0)

    def right_fist(at):
        return circle(1.2, 1.2, 2 * math.pi * (at - swing_start) / swing_turn)

    def left_fist(at):
        x, y, z = right_fist(at)
        return [-x, y, -z]

    for at in range(swing_start, swing_end, 6):
        timeline.place(at, "right", right_fist(at))
        if not grab_leave < at < grab_back:
            timeline.place(at, "left", left_fist(at))

    # The right foot's tracker swept round the body, one turn in 1.9 s, then home.
    sweep_start, sweep_end = frame(SWEEP[0]), frame(SWEEP[1])
    for at in range(sweep_start, sweep_end, 6):
        angle = 2 * math.pi * (at - sweep_start) / (1.9 * RATE)
        timeline.place(at, "rf", circle(1.2, 0.5, angle))
    timeline.add(sweep_end, device="rf", set={"devicePosition": [0.1, 0.08, 0]})

    # The second Fireball grows while the fists swing; opening the right hand for a moment, with
    # the key let go, is what throws it.
    throw = frame(FIREBALL_THROW)
    timeline.key(throw - frame(2.5), throw, "2")
    timeline.press(throw, "right", grip=0.0, trigger=0.0)
    timeline.press(throw + 6, "right", grip=1.0, trigger=1.0)

    # The baton lies on the floor at (0.6, 0, 0.4), along z: the left hand goes above its middle,
    # opens, comes down onto it, closes (a fresh grip takes it) and goes back to the circle.
    above, on = [0.6, 0.3, 0.65], [0.6, 0.06, 0.65]
    at = move(timeline, "left", grab_leave, 36, left_fist(grab_leave), above)
    timeline.press(at, "left", grip=0.0, trigger=0.0)
    at = move(timeline, "left", at + 6, 36, above, on)
    timeline.press(at, "left", grip=1.0, trigger=1.0)
    move(timeline, "left", at + 12, grab_back - at - 12, on, left_fist(grab_back))


def main(path=INPUT / "PlayToVictory.json"):
    road = json.loads((INPUT / "PlayToTheFight.json").read_text())["events"]
    timeline = Timeline()
    fight(timeline)
    events = road + timeline.sorted()
    lines = ["    " + json.dumps(event) for event in events]
    text = (
        "{\n"
        '  "name": "PlayToVictory",\n'
        f'  "description": {json.dumps(DESCRIPTION)},\n'
        '  "events": [\n' + ",\n".join(lines) + "\n  ]\n}\n"
    )
    path.write_text(text)


if __name__ == "__main__":
    main()
