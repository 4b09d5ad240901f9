#!/usr/bin/env python3
"""A Hevy-style export of SIZE bytes (default 10 MiB) on standard output:
daily workouts from 2000-01-01 on, six exercises a day out of fifty (half of
them names of the import's English table, half unknown to the catalogue),
a warm-up and four working sets each, notes with commas, quotes and line
breaks now and then, body-weight sets and float noise in the weights."""
import datetime
import sys

SIZE = int(sys.argv[1]) if len(sys.argv) > 1 else 10 << 20
KNOWN = ["Squat (Barbell)", "Bench Press (Barbell)", "Deadlift (Barbell)", "Overhead Press (Barbell)",
         "Bent Over Row (Barbell)", "Pull Up", "Romanian Deadlift (Barbell)", "Front Squat (Barbell)",
         "Incline Bench Press (Barbell)", "Bench Press (Dumbbell)", "Lateral Raise (Dumbbell)",
         "Bicep Curl (Barbell)", "Hammer Curl (Dumbbell)", "Triceps Pushdown (Cable)", "Skullcrusher (Barbell)",
         "Hip Thrust (Barbell)", "Lunge (Dumbbell)", "Shrug (Barbell)", "Push Up", "Crunch",
         "Plank", "Hanging Leg Raise", "Russian Twist", "Dumbbell Row", "Upright Row (Barbell)"]
UNKNOWN = ["Leg Press (Machine)", "Lat Pulldown (Cable)", "Seated Cable Row", "Chest Fly (Machine)",
           "Leg Extension (Machine)", "Lying Leg Curl (Machine)", "Face Pull (Cable)", "Preacher Curl (Barbell)",
           "Cable Crossover", "Hack Squat (Machine)", "Arnold Press (Dumbbell)", "Chin Up", "Dip",
           "Goblet Squat", "Kettlebell Swing", "Seated Calf Raise", "Reverse Fly (Dumbbell)", "Pec Deck",
           "T Bar Row", "Good Morning (Smith)", "Zercher Squat", "Landmine Press", "Sumo Deadlift (Barbell)",
           "Wyciskanie na suwnicy Smitha", "Przysiad bułgarski"]
NAMES = KNOWN + UNKNOWN
BODY = {"Pull Up", "Push Up", "Crunch", "Hanging Leg Raise", "Chin Up", "Dip"}
HEADER = ('"title","start_time","end_time","description","exercise_title","superset_id","exercise_notes",'
          '"set_index","set_type","weight_kg","reps","distance_km","duration_seconds","rpe"\n')


def q(s):
    return '"' + s.replace('"', '""') + '"'


out = sys.stdout
written = len(HEADER.encode())
out.write(HEADER)
day = datetime.date(2000, 1, 1)
n = 0
while True:
    start = day.strftime("%-d %b %Y") + ", 07:48"
    end = day.strftime("%-d %b %Y") + ", 08:55"
    rows = []
    for k in range(6):
        name = NAMES[(n * 6 + k * 7) % len(NAMES)]
        note = 'ciężko, ale "dobrze"\nnastępnym razem więcej' if (n + k) % 9 == 0 else ""
        base = 20 + (n + k * 13) % 120
        for i, kind in enumerate(["warmup", "normal", "normal", "failure", "dropset"]):
            w = "" if name in BODY else repr(base * (0.5 if kind == "warmup" else 1) + 0.1 * i + 1e-13)
            reps = 5 + (n + i) % 8
            rows.append(",".join([q("Trening"), q(start), q(end), q("opis, z przecinkiem" if k == 0 else ""),
                                  q(name), "", q(note if i == 0 else ""), str(i), q(kind), w, str(reps),
                                  "", "", ""]) + "\n")
    chunk = "".join(rows)
    b = len(chunk.encode())
    if written + b > SIZE:
        break
    out.write(chunk)
    written += b
    day += datetime.timedelta(days=1)
    n += 1
sys.stderr.write(f"{written} bytes, {n} workouts, {n * 30} sets, {day.isoformat()} the day after the last\n")
