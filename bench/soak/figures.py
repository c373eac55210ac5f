# SPDX-License-Identifier: MIT
"""The soak's figures: the station's heartbeat log, its memory and CPU samples, and the
simulator's log. Standard library only."""

import os
import re

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def read_process(pid):
    """(resident kB, CPU seconds) of a running process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return rss, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    except (OSError, StopIteration, IndexError, ValueError):
        return None


def slope_per_minute(samples):
    """Least-squares slope of (seconds, value) samples, per minute; 0 with under two."""
    if len(samples) < 2:
        return 0.0
    n = len(samples)
    mean_t = sum(t for t, _ in samples) / n
    mean_v = sum(v for _, v in samples) / n
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    if spread == 0:
        return 0.0
    return 60.0 * sum((t - mean_t) * (v - mean_v) for t, v in samples) / spread


def read_heartbeat(path, reported_ms=50, own=False):
    """Late ticks as (wall seconds when the tick came, milliseconds late), from the "late" lines
    of the station's heartbeat log and the "beat" lines below reported_ms (a later one has its
    own "late" line); and the wall seconds of each start. With own, a late tick counts only the
    part the window thread did not spend waiting for a processor (its own work or blocking;
    the wait is the machine's load), where the log tells the wait."""
    late, starts = [], []
    try:
        with open(path) as log:
            for line in log:
                parts = line.split()
                if len(parts) == 2 and parts[0] == "start":
                    starts.append(int(parts[1]) / 1000)
                elif len(parts) in (3, 4) and (parts[0] == "late" or (
                        parts[0] == "beat" and 0 < int(parts[2]) < reported_ms)):
                    ms = int(parts[2])
                    if own and len(parts) == 4:
                        ms = max(0, ms - int(parts[3]))
                    late.append((int(parts[1]) / 1000, ms))
    except OSError:
        pass
    return late, starts


FAULT_LINE = re.compile(r"^fault (\d+) camera (\d+) (\w+) (begin|end)")
SENT_LINE = re.compile(r"^pictures sent by camera (\d+): (\d+)")


def read_sim_log(path, schedule_start):
    """The faults played, as (begin wall s, end wall s, camera, kind), and the pictures sent
    per camera, from the simulator's output."""
    open_faults, faults, sent = {}, [], {}
    with open(path) as log:
        for line in log:
            match = FAULT_LINE.match(line)
            if match:
                at = schedule_start + int(match.group(1)) / 1000
                key = (int(match.group(2)), match.group(3))
                if match.group(4) == "begin":
                    open_faults[key] = at
                else:
                    faults.append((open_faults.pop(key, at), at, key[0], key[1]))
            match = SENT_LINE.match(line)
            if match:
                sent[int(match.group(1))] = int(match.group(2))
    faults += [(begin, float("inf"), cam, kind) for (cam, kind), begin in open_faults.items()]
    return faults, sent


def within(at, spans):
    return any(begin <= at <= end for begin, end in spans)


def longest(late, keep=lambda at: True):
    """The longest late tick (ms) among those keep() accepts, with its wall time."""
    best = (0, None)
    for at, ms in late:
        if keep(at) and ms > best[0]:
            best = (ms, at)
    return best
