#!/usr/bin/env python3
"""Rides every passenger level with the autopilot over many seeds and prints, per level, how
many rides completed, ran out of time, ended in a wreck or never ended, and the median ride
time (game time, from the start to the end of the ride).

    tools/ride_figures.py [--seeds N] [--jobs J] [--tests build/release/tests/curbside_tests]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

LINE = re.compile(r"^ride level=(\d+) seed=(\d+) outcome=(\w+) seconds=(\d+) deliveries=(\d+) overlaps=(\d+)$")
OUTCOMES = ["completed", "timed_out", "wrecked", "never_ended"]


def run_level(tests, level, seeds):
    env = dict(os.environ, CURBSIDE_RIDE_SEEDS=str(seeds))
    out = subprocess.run(
        [tests, "--gtest_also_run_disabled_tests", f"--gtest_filter=Levels/RideFigures.DISABLED_OverManySeeds/{level - 1}"],
        env=env, capture_output=True, text=True, check=False).stdout
    rides = [LINE.match(line) for line in out.splitlines()]
    return [m.groups() for m in rides if m]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--tests", default=os.path.join(here, "..", "build", "release", "tests", "curbside_tests"))
    args = parser.parse_args()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda n: run_level(args.tests, n, args.seeds), range(1, 13)))
    print("level  rides  " + "  ".join(OUTCOMES) + "  overlaps  median_s  max_s")
    totals = {o: 0 for o in OUTCOMES}
    failed = False
    for level, rides in enumerate(results, start=1):
        counts = {o: sum(1 for r in rides if r[2] == o) for o in OUTCOMES}
        for o in OUTCOMES:
            totals[o] += counts[o]
        times = [int(r[3]) for r in rides if r[2] == "completed"]
        overlaps = sum(1 for r in rides if int(r[5]) > 0)
        median = statistics.median(times) if times else 0
        print(f"{level:5}  {len(rides):5}  " + "  ".join(f"{counts[o]:{len(o)}}" for o in OUTCOMES) +
              f"  {overlaps:8}  {median:8.0f}  {max(times, default=0):5}")
        for r in rides:
            if r[2] != "completed" or int(r[5]) > 0:
                print(f"       seed {r[1]}: {r[2]} after {r[3]} s, {r[4]} delivered, {r[5]} overlap checks failed")
        failed = failed or counts["completed"] != len(rides) or overlaps or len(rides) != args.seeds
    print("all    " + "  ".join(f"{o} {totals[o]}" for o in OUTCOMES))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
