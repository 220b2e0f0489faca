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

DESCRIPTION = (
    "The road of PlayToTheFight (Norsk, 172 on the keypad, calibration at 1.76 m, the hub and the "
    "fight door), then in SceneCombatArena: foot trackers on and a right-foot kick at 4 m/s once "
    "they have calibrated, the Fireball held on key 2 for 2.5 s, then both fists closed and swung "
    "round the body at 1.2 m, half a turn apart, one turn in 2.5 s (3 m/s), until the 300 s "
    "session times out and SceneVictory loads; from 30 s to 40 s the right foot's tracker sweeps "
    "round at 0.5 m high (4 m/s) kicking the grunts, and the Fireball is held again from 41 s to "
    "43.5 s."
)


def frame(seconds):
    return round(seconds * RATE)


class Timeline:
    """Entries in the order they are added; written sorted by frame, keeping that order within a
    frame (the player's hands first, then the feet, then the keys, as added)."""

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

    timeline.key(684, 864, "2")

    # Both fists closed, swung round the body half a turn apart, every 6 frames, to the end.
    swing_start, swing_end, swing_turn = 936, frame(306), 180
    timeline.press(swing_start, "left", grip=1.0, trigger=1.0)
    timeline.press(swing_start, "right", grip=1.0, trigger=1.0)
    for at in range(swing_start, swing_end, 6):
        angle = 2 * math.pi * (at - swing_start) / swing_turn
        right = circle(1.2, 1.2, angle)
        timeline.place(at, "right", right)
        timeline.place(at, "left", [-right[0], right[1], -right[2]])

    # The right foot's tracker swept round the body, one turn in 1.9 s, then home.
    sweep_start, sweep_end = frame(30), frame(40)
    for at in range(sweep_start, sweep_end, 6):
        angle = 2 * math.pi * (at - sweep_start) / (1.9 * RATE)
        timeline.place(at, "rf", circle(1.2, 0.5, angle))
    timeline.add(sweep_end, device="rf", set={"devicePosition": [0.1, 0.08, 0]})

    timeline.key(frame(41), frame(43.5), "2")


def main():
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
    (INPUT / "PlayToVictory.json").write_text(text)


if __name__ == "__main__":
    main()
