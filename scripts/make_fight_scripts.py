#!/usr/bin/env python3
"""Writes content/input/PlayToVictory.json and PlayToDefeat.json: the road of PlayToTheFight, then
the arena fight, played as a player in a headset plays it.

Run by hand after changing the fight below; the output is checked in and played by the full-game
test, which pins its counts and score, so re-read those from a run after any change here.

    scripts/make_fight_scripts.py

Both fights share their opening: gestures cast a LightBlast and an IceShard, the fists go round
the body, the sticks turn the player and walk them into the ember pit and out, to the boss zone,
where the boss comes and the fists meet it and a ducked head lets one of its swings go over.
There the defeat lowers its hands and stands; the victory fights on until the session ends.
"""

import json
import math
import pathlib

RATE = 72  # frames a second, the runner's default
ROOT = pathlib.Path(__file__).resolve().parent.parent
INPUT = ROOT / "content" / "input"

HEAD = [0, 1.76, 0]  # the headset where the road leaves it, in the tracking space
FIST_RADIUS, FIST_HEIGHT, FIST_TURN = 1.1, 1.2, 2.5  # the swing: metres, metres, seconds a turn

# When things happen in the fight, in seconds from the start of the script (the arena loads at
# about 3.7 s, the player still walking in through the door).
TRACKERS = 5
KICK = 7.5
LIGHT_BLAST = 9.5  # the right fist raised over the head
ICE_SHARD = 12.5  # the left fist raised over the head
# Read off a run: the chests, in the tracking space, of the first grunt, at the player's right
# from frame 560, and of the one standing ahead when the second spell is thrown.
GRUNT = [0.69, 1.0, 0.11]
GRUNT_AHEAD = [0.03, 1.0, 1.25]
SWING = 15.5  # both fists closed and going round the body, to the end
TO_PIT = 16  # two snaps right, then the walk east and south into the pit
# Read off a run of the script up to here: the boss stands 1.4 m away, a little east of north,
# from frame 3543, a swing lands on the player at frame 3613, and the right fist, a Fireball
# charged in it since it last swung out to its side, passes in front of the boss at frame 3828.
DUCK = 3550  # the head goes down to 1 m for a second, under that swing
THROW = 3774  # the right hand opens: the Fireball flies north into the boss
BOSS_FIGHT_END = 55  # the defeat stops fighting here
SWEEP = (60, 70)  # the victory's right foot sweeps round, kicking what stands about the player
END = 306

VICTORY_DESCRIPTION = (
    "The road of PlayToTheFight (Norsk, 172 on the keypad, calibration at 1.76 m, the hub and the "
    "fight door), then in SceneCombatArena: foot trackers on and a right-foot kick; a closed "
    "right fist raised over the head charges a LightBlast and a left one an IceShard, each "
    "turned onto a grunt and thrown by opening the hand; both fists close and go round the body "
    "at 1.1 m, half a turn apart, one turn in 2.5 s, to the end (the right one charging a "
    "Fireball when it swings out to its side with the mana for it); the right stick snap-turns "
    "and the left stick walks the player east, south into the ember pit, back out, north and "
    "west into the boss zone; the boss comes and meets the fists, a duck lets a swing go over "
    "the head, the charged Fireball is thrown into the boss; from 60 s to 70 s the right foot's "
    "tracker sweeps round at 0.5 m high, kicking; the player fights on until the 300 s session "
    "times out and SceneVictory loads."
)
DEFEAT_DESCRIPTION = (
    "The same road and the same opening as PlayToVictory (the spells, the ember pit, the walk "
    "into the boss zone, the fight with the boss and the ducked swing); then the player opens "
    "the hands, lowers them and stands while the boss and the grunts take the health, until "
    "SceneGameOver loads."
)


def frame(seconds):
    return round(seconds * RATE)


class Timeline:
    """Entries written sorted by frame, in the order they were added within a frame."""

    def __init__(self):
        self.entries = []

    def add(self, at, **entry):
        self.entries.append({"frame": at, **entry})

    def log(self, at, text):
        self.add(at, log=text)

    def place(self, at, device, position, digits=3):
        self.add(at, device=device, set={"devicePosition": [round(v, digits) for v in position]})

    def press(self, at, device, **values):
        self.add(at, device=device, set=values)

    def sorted(self):
        return sorted(self.entries, key=lambda entry: entry["frame"])


def move(timeline, device, start, frames, start_position, end_position):
    """One entry a frame on the straight line after `start`; returns the frame it arrives."""
    for i in range(1, frames + 1):
        w = i / frames
        timeline.place(start + i, device,
                       [a + (b - a) * w for a, b in zip(start_position, end_position)])
    return start + frames


def circle(radius, height, angle):
    return [radius * math.sin(angle), height, radius * math.cos(angle)]


def snap(timeline, at, turns):
    """`turns` pushes of the right stick, right for positive, 45 degrees each; returns the frame
    after the last."""
    for _ in range(abs(turns)):
        timeline.press(at, "right", thumbstick=[1 if turns > 0 else -1, 0])
        timeline.press(at + 4, "right", thumbstick=[0, 0])
        at += 8
    return at


def walk(timeline, at, metres, backwards=False):
    """The left stick held fully forward (or back) for as long as 1.25 m/s takes; returns the
    frame it lets go."""
    frames = round(metres / 1.25 * RATE)
    timeline.press(at, "left", thumbstick=[0, -1 if backwards else 1])
    timeline.press(at + frames, "left", thumbstick=[0, 0])
    return at + frames


def aim(at, target):
    """Euler angles that turn a hand at `at` to point at `target`."""
    dx, dy, dz = (b - a for a, b in zip(at, target))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 1), round(yaw, 1), 0]


def cast_over_head(timeline, at, device, side, target):
    """A closed fist raised half a metre over the eyes for 2.2 s, then turned toward `target` and
    opened: the orb charges in the hand and is thrown at it."""
    rest = [0.25 * side, 1.0, 0.3]
    up = [0.15 * side, HEAD[1] + 0.55, 0.25]
    at = move(timeline, device, at, 18, rest, up)
    timeline.press(at, device, grip=1.0, trigger=1.0)
    at += frame(2.2)
    timeline.press(at - 1, device, deviceRotation=aim(up, target))
    timeline.press(at, device, grip=0.0, trigger=0.0)
    timeline.press(at + 6, device, deviceRotation=[0, 0, 0])
    move(timeline, device, at + 6, 18, up, rest)


def opening(timeline):
    """Everything both fights do; returns the frame the player stands in the boss zone."""
    # Foot trackers on; they calibrate a second later.
    timeline.add(frame(TRACKERS), connect="lf", preset="LeftTracker")
    timeline.add(frame(TRACKERS), connect="rf", preset="RightTracker")
    timeline.place(frame(TRACKERS), "lf", [-0.1, 0.08, 0])
    timeline.place(frame(TRACKERS), "rf", [0.1, 0.08, 0])
    # A right-foot kick: 1 m forward at 0.5 m high in a quarter second, back down and home slowly.
    kick = frame(KICK)
    move(timeline, "rf", kick, 18, [0.1, 0.5, 0.0], [0.1, 0.5, 1.0])
    move(timeline, "rf", kick + 18, 72, [0.1, 0.08, 1.0], [0.1, 0.08, 0.0])

    timeline.log(frame(LIGHT_BLAST), "Raise the right fist over the head for a LightBlast")
    cast_over_head(timeline, frame(LIGHT_BLAST), "right", 1, GRUNT)
    timeline.log(frame(ICE_SHARD), "Raise the left fist over the head for an IceShard")
    cast_over_head(timeline, frame(ICE_SHARD), "left", -1, GRUNT_AHEAD)

    timeline.log(frame(TO_PIT), "Turn to the east and walk to the ember pit")
    at = snap(timeline, frame(TO_PIT), 2)
    at = walk(timeline, at + 6, 6.0)
    at = snap(timeline, at + 6, 2)
    timeline.log(at, "Walk south into the ember pit")
    at = walk(timeline, at + 6, 5.7)
    timeline.log(at, "Stand in the ember pit")
    at = walk(timeline, at + frame(0.3), 2.0, backwards=True)
    timeline.log(at, "Out of the pit; turn to the north and walk to the boss zone")
    at = snap(timeline, at + 6, 4)
    at = walk(timeline, at + 6, 7.0)
    at = snap(timeline, at + 6, -2)
    at = walk(timeline, at + 6, 4.5)
    at = snap(timeline, at + 6, 2)
    timeline.log(at, "Walk into the boss zone")
    at = walk(timeline, at + 6, 8.5)
    timeline.log(at, "Fight the boss")

    timeline.log(DUCK, "Duck under the next swing")
    ducked = [HEAD[0], 1.0, HEAD[2]]
    move(timeline, "head", DUCK, 8, HEAD, ducked)
    timeline.log(DUCK + 60, "Stand up again")
    move(timeline, "head", DUCK + 60, 8, ducked, HEAD)
    timeline.log(THROW, "Open the right hand to throw its Fireball at the boss")
    return at


def swing(timeline, start, end):
    """Both fists closed and swung round the body, half a turn apart, every 6 frames."""
    turn = frame(FIST_TURN)
    timeline.press(start, "left", grip=1.0, trigger=1.0)
    timeline.press(start, "right", grip=1.0, trigger=1.0)
    for at in range(start, end, 6):
        x, y, z = circle(FIST_RADIUS, FIST_HEIGHT, 2 * math.pi * (at - start) / turn)
        timeline.place(at, "right", [x, y, z])
        timeline.place(at, "left", [-x, y, -z])


def throw(timeline):
    """The right hand opened for a moment in the middle of the swing, and closed again."""
    timeline.press(THROW, "right", grip=0.0, trigger=0.0)
    timeline.press(THROW + 6, "right", grip=1.0, trigger=1.0)


def sweep(timeline, start, end):
    """The right foot's tracker swept round the body at 0.5 m high, one turn in 1.9 s, then home."""
    timeline.log(start, "Sweep the right foot round")
    for at in range(start, end, 6):
        angle = 2 * math.pi * (at - start) / (1.9 * RATE)
        timeline.place(at, "rf", circle(1.2, 0.5, angle))
    timeline.place(end, "rf", [0.1, 0.08, 0])


def victory():
    timeline = Timeline()
    opening(timeline)
    swing(timeline, frame(SWING), frame(END))
    throw(timeline)
    sweep(timeline, frame(SWEEP[0]), frame(SWEEP[1]))
    return timeline


def defeat():
    timeline = Timeline()
    opening(timeline)
    stop = frame(BOSS_FIGHT_END)
    swing(timeline, frame(SWING), stop)
    throw(timeline)
    timeline.log(stop, "Lower the hands and stand")
    for device, side in (("left", -1), ("right", 1)):
        timeline.press(stop, device, grip=0.0, trigger=0.0)
        timeline.place(stop, device, [0.25 * side, 0.9, 0.1])
    return timeline


def write(name, description, timeline):
    road = json.loads((INPUT / "PlayToTheFight.json").read_text())["events"]
    events = road + timeline.sorted()
    lines = ["    " + json.dumps(event) for event in events]
    text = (
        "{\n"
        f'  "name": "{name}",\n'
        f'  "description": {json.dumps(description)},\n'
        '  "events": [\n' + ",\n".join(lines) + "\n  ]\n}\n"
    )
    (INPUT / f"{name}.json").write_text(text)


def main():
    write("PlayToVictory", VICTORY_DESCRIPTION, victory())
    write("PlayToDefeat", DEFEAT_DESCRIPTION, defeat())


if __name__ == "__main__":
    main()
