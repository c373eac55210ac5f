# SPDX-License-Identifier: MIT
"""The long run of the whole station, measured. Started by bench/soak/run.sh, which provides
the size-limited disk and the X server; see there. Standard library only."""

import argparse
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import time

import figures
import watch

CAMERAS = 16
# 6.7 s at 30 pictures/s: a camera's files come slower than its deletions (one a storage pass,
# every 5 s, while the drive is short), so the station can hold the free space.
FRAMES_PER_FILE = 200
SETTLE_S = 15  # from a start to this long after its login: stalls reported, not judged
STALL_LIMIT_MS = 100  # the window thread's own: working or blocked
FREEZE_LIMIT_MS = 500  # however the time went, waiting for a processor included
LOGIN_TITLE = "^Login Authentication$"
MAIN_TITLE = "^Varnex$"

CHECKS = [
    ("alive", "the station runs until it is told to end"),
    ("free_space", "free space never below the threshold by more than one file per camera"),
    ("deletions", "every deletion was of the deleting camera's own oldest finished file"),
    ("foreign", "no foreign file deleted"),
    ("in_progress", "no file in progress deleted"),
    ("ffprobe", "every finished recording is read whole by ffprobe"),
    ("search", "every finished recording is found by the playback search"),
    ("stall", f"the window thread never stalls over {STALL_LIMIT_MS} ms of its own in steady "
              "running"),
    ("freeze", f"the window never freezes over {FREEZE_LIMIT_MS} ms in steady running, waiting "
               "for a processor included"),
    ("memory", "resident memory does not grow over the second half"),
    ("recovery", "after kill -9 the next start recovers every interrupted file"),
    ("sigterm", "after SIGTERM no partial file is left"),
    ("login_full", "with the disk full, admin/admin still logs in"),
]
# Checks of how fast the window answers: figures of the machine as much as of the station, so a
# short run on a shared machine (CI) reports them rather than judging them; the long run on a
# quiet machine judges them.
TIMING_CHECKS = {"stall", "freeze"}


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


def wait_for(seconds, condition, step=0.3):
    deadline = time.monotonic() + seconds
    while True:
        if condition():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(step)


def free_ports(preferred, count):
    """The first port of `count` loopback ports in a row that nobody listens on: preferred when
    it is free, else one found at random."""
    rng = random.Random()
    for base in [preferred] + [rng.randrange(20000, 60000) for _ in range(50)]:
        held = []
        try:
            for port in range(base, base + count):
                sock = socket.socket()
                held.append(sock)
                sock.bind(("127.0.0.1", port))
            return base
        except OSError:
            continue
        finally:
            for sock in held:
                sock.close()
    raise RuntimeError("no free loopback ports")


def display_alive():
    return subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True).returncode == 0


def window_shown(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                          capture_output=True, text=True).stdout.split()


class Soak:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        self.disk = os.path.abspath(args.disk)
        self.station = os.path.join(self.disk, "station")
        self.threshold = args.threshold_mb * 1048576
        self.failures = watch.Failures()
        self.notes = []
        self.station_proc = None
        self.sim_proc = None
        self.logins = []       # wall times of successful logins
        self.starts = []       # wall times the station was started
        self.samples = []      # (wall, rss kB, cpu s, pid)
        self.short_spans = []  # wall spans with free space under the threshold
        self.short_since = None
        self.min_free = None
        self.search_rounds = 0
        self.searched_files = 0
        self.run_start = None
        self.folders = {}
        self.planted = []
        self.env = self._environment()
        self.port = free_ports(args.port, CAMERAS)

    # ---- set-up -------------------------------------------------------------------------

    def _environment(self):
        env = dict(os.environ)
        home = os.path.join(self.out, "home")
        tmp = os.path.join(self.out, "tmp")
        for folder in (home, tmp):
            os.makedirs(folder, exist_ok=True)
        os.chmod(tmp, 0o700)
        # A home, runtime and temporary folder of its own: the station's single-instance
        # socket lives there, so no other station on this machine is met.
        env.update(HOME=home, TMPDIR=tmp, XDG_RUNTIME_DIR=tmp, XDG_DATA_HOME=home + "/.local",
                   XDG_CONFIG_HOME=home + "/.config", QT_QPA_PLATFORM="xcb",
                   VARNEX_HEARTBEAT_LOG=os.path.join(self.out, "heartbeat.log"))
        return env

    def make_station(self, recording=True):
        """The station folder, configured for the simulated cameras; with recording, every
        camera records from its connection on, with continuous recording on."""
        bin_dir = os.path.join(self.args.build, "bin")
        os.makedirs(os.path.join(self.station, "etc"))
        for name in ("varnex", "libtavlin.so"):
            shutil.copy2(os.path.join(bin_dir, name), self.station)
        shutil.copy2(os.path.join(bin_dir, "etc", "lang_str.ini"), os.path.join(self.station, "etc"))
        shutil.copytree(os.path.join(bin_dir, "image"), os.path.join(self.station, "image"))
        video = os.path.join(self.station, "video")
        # Cameras 15 and 16 share a folder, as an installation may set them up.
        paths = {}
        for num in range(1, CAMERAS + 1):
            paths[num] = os.path.join(video, "shared" if num >= 15 else f"cam{num}")
            self.folders.setdefault(paths[num], []).append(num)
        lines = ["[App]", "VIEWER_LAYOUT=16", "PANEL_LAYOUT=default", "FREE_SPACE_ALERT_PERCENT=0",
                 f"FREE_SPACE_ALERT_SIZE={self.args.threshold_mb}", "MAX_NUM_OF_EVENT=100",
                 f"CONTINUOUS_RECORDING={int(recording)}"]
        for num in range(1, CAMERAS + 1):
            lines += [f"[Camera{num}]", "IP=127.0.0.1", f"PORT={self.port + num - 1}",
                      "LOGIN_ID=admin", "PASSWORD=admin", f"VIDEO_PATH={paths[num]}",
                      "VIDEO_FRAME_RATE=30", f"VIDEO_NUMBER_OF_FRAME={FRAMES_PER_FILE}",
                      f"SNAPSHOT_PATH={os.path.join(self.station, 'snapshot', f'cam{num}')}",
                      f"AUTO_RECORDING={int(recording)}", "MOTION_DETECTION=0", "SCHEDULE="]
        with open(os.path.join(self.station, "etc", "config.dat"), "w") as config:
            config.write("\r\n".join(lines) + "\r\n")
        os.chmod(os.path.join(self.station, "etc", "config.dat"), 0o600)
        subprocess.run([os.path.join(bin_dir, "soak_tool"), "seal", self.station], check=True,
                       env=dict(self.env, QT_QPA_PLATFORM="offscreen"))
        # Files the station did not make, older than anything it will record.
        old = time.time() - 86400 * 30
        for folder, nums in self.folders.items():
            os.makedirs(folder, exist_ok=True)
            other = (nums[0] % CAMERAS) + 3
            for name in ("notes.txt", "holiday.avi", f"r-{other}_!0__2020_1_1_0_0_0_0.avi"):
                path = os.path.join(folder, name)
                with open(path, "wb") as planted:
                    planted.write(b"RIFF" + os.urandom(4092))
                os.utime(path, (old, old))
                self.planted.append(path)

    def fault_schedule(self):
        """Faults over the middle of the run, every kind early on, none in its last half
        minute; the same seed gives the same schedule."""
        rng = random.Random(self.args.seed)
        kinds = [("stall", 8, 25), ("drop", 2, 5), ("away", 10, 30), ("restart", 2, 4)]
        busy = [0.0] * (CAMERAS + 1)
        end = self.args.minutes * 60 - 30
        lines, at, index = [], 20.0, 0
        while at < end:
            kind, shortest, longest = kinds[index % 4] if index < 4 else rng.choice(kinds)
            duration = min(rng.uniform(shortest, longest), end - at)
            free = [c for c in range(1, CAMERAS + 1) if busy[c] <= at]
            if duration >= 1 and free:
                camera = rng.choice(free)
                busy[camera] = at + duration + 5
                lines.append(f"{int(at * 1000)} {camera} {kind} {int(duration * 1000)}")
                index += 1
            at += rng.uniform(5, 12)
        path = os.path.join(self.out, "faults.txt")
        with open(path, "w") as schedule:
            schedule.write("# AT_MS CAMERA KIND DURATION_MS\n" + "\n".join(lines) + "\n")
        return path, len(lines)

    def start_sim(self, extra=()):
        schedule, count = self.fault_schedule()
        self.sim_log = os.path.join(self.out, "sim.log")
        # The cameras are other machines in a real installation: here they yield the processors
        # to the station, as do the soak's own probes and searches.
        self.sim_proc = subprocess.Popen(
            ["nice", "-n", "10", os.path.join(self.args.build, "bin", "varnex-sim"),
             "--pictures", self.args.pictures,
             "--cameras", str(CAMERAS), "--base-port", str(self.port), "--rate", "30",
             "--fault-schedule", schedule, *extra],
            stdout=open(self.sim_log, "w"), stderr=subprocess.STDOUT)

        def served():
            with open(self.sim_log) as out:
                return sum(line.startswith("camera ") for line in out) == CAMERAS
        if not wait_for(10, lambda: served() or self.sim_proc.poll() is not None, 0.05) \
                or self.sim_proc.poll() is not None:
            raise RuntimeError("the simulator did not start: " + open(self.sim_log).read())
        self.schedule_start = time.time()
        log(f"simulator: {CAMERAS} cameras at 30 pictures/s, {count} faults scheduled")

    # ---- the station --------------------------------------------------------------------

    def start_station(self, tag, folder=None):
        folder = folder or self.station
        self.starts.append(time.time())
        self.station_proc = subprocess.Popen(
            [os.path.join(folder, "varnex")], cwd=folder, env=self.env,
            stdout=open(os.path.join(self.out, f"station-{tag}.log"), "w"),
            stderr=subprocess.STDOUT)
        return wait_for(60, lambda: window_shown(LOGIN_TITLE) or self.station_proc.poll() is not None) \
            and self.station_proc.poll() is None

    def log_in(self):
        """Types admin/admin into the login window as a person would; True once the main
        window shows and the login window is gone."""
        shown = window_shown(LOGIN_TITLE)
        if not shown:
            return False
        subprocess.run(["xdotool", "windowfocus", "--sync", shown[0]], capture_output=True)
        time.sleep(0.5)
        for keys in (["type", "--delay", "60", "admin"], ["key", "Tab"],
                     ["type", "--delay", "60", "admin"], ["key", "Return"]):
            subprocess.run(["xdotool"] + keys, capture_output=True)
        ok = wait_for(30, lambda: window_shown(MAIN_TITLE) and not window_shown(LOGIN_TITLE))
        if ok:
            self.logins.append(time.time())
        return ok

    def stop_station(self, how, seconds=30):
        """Ends the station with the signal; True when it ended within the time."""
        proc = self.station_proc
        if proc is None or proc.poll() is not None:
            return True
        proc.send_signal(how)
        try:
            proc.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return False

    # ---- watching -----------------------------------------------------------------------

    def free_bytes(self):
        stat = os.statvfs(self.disk)
        return stat.f_bavail * stat.f_frsize

    def sample(self):
        now = time.time()
        free = self.free_bytes()
        self.min_free = free if self.min_free is None else min(self.min_free, free)
        if free < self.threshold and self.short_since is None:
            self.short_since = now
        elif free >= self.threshold and self.short_since is not None:
            self.short_spans.append((self.short_since, now))
            self.short_since = None
        proc = self.station_proc
        if proc is not None and proc.poll() is None:
            figure = figures.read_process(proc.pid)
            if figure:
                self.samples.append((now, figure[0], figure[1], proc.pid))

    def search_check(self):
        """The playback search must list every finished recording that existed before it ran
        and still exists after it."""
        self.watcher.poll()
        before = {os.path.join(folder, rel) for folder, files in self.watcher.files.items()
                  for rel, entry in files.items() if entry.kind == "station"}
        command = ["nice", "-n", "10", os.path.join(self.args.build, "bin", "soak_tool"), "search"]
        # Each camera searches its folder, as the playback window does: a shared folder once
        # per camera, for each camera's own prefix sub-folders.
        for folder, nums in self.folders.items():
            for num in nums:
                command += [folder, str(num)]
        run = subprocess.run(command, capture_output=True, text=True, timeout=120,
                             env=dict(self.env, QT_QPA_PLATFORM="offscreen"))
        found = {line.split(" ", 1)[1] for line in run.stdout.splitlines() if " " in line}
        self.watcher.poll()
        after = {os.path.join(folder, rel) for folder, files in self.watcher.files.items()
                 for rel, entry in files.items() if entry.kind == "station"}
        judged = before & after
        missing = sorted(judged - found)
        self.search_rounds += 1
        self.searched_files += len(judged)
        for path in missing[:3]:
            self.failures.add("search", f"not found by the playback search: {path}")
        if len(missing) > 3:
            self.failures.add("search", f"... and {len(missing) - 3} more in this round")

    def watch_until(self, wall_end, label):
        next_search = time.time() + 15
        next_report = time.time() + 30
        while time.time() < wall_end:
            self.watcher.poll()
            self.sample()
            if time.time() >= next_search:
                self.search_check()
                next_search = time.time() + 15
            if time.time() >= next_report:
                log(f"{label}: {self.watcher.finished_seen} recordings finished, "
                    f"{self.watcher.deleted} deleted, {self.free_bytes() // 1048576} MB free")
                next_report = time.time() + 30
            if self.station_proc.poll() is not None:
                self.failures.add("alive", f"the station ended by itself during {label} "
                                  f"(exit status {self.station_proc.returncode})")
                return False
            time.sleep(1)
        return True

    # ---- the phases ---------------------------------------------------------------------

    def kill_and_recover(self):
        self.watcher.poll()
        interrupted = self.watcher.parts()
        log(f"kill -9 with {len(interrupted)} files in progress")
        # The next start's recovery removes files in progress that hold no whole picture.
        self.watcher.judge_parts = False
        self.station_proc.kill()
        self.station_proc.wait()
        self.watcher.poll()
        left_by_kill = self.watcher.parts()
        finished_before = self.watcher.finished_seen
        if not self.start_station("after-kill"):
            self.failures.add("recovery", "the station did not start again after kill -9" +
                              ("" if display_alive() else ": the X server is gone"))
            return False
        # The recovery runs before the login window shows.
        self.watcher.poll()
        still = sorted(set(left_by_kill) & set(self.watcher.parts()))
        recovered = self.watcher.finished_seen - finished_before
        with_pictures = sum(1 for size in left_by_kill.values() if size >= 256 * 1024)
        self.notes.append(f"kill -9: {len(left_by_kill)} files in progress, {recovered} recovered "
                          f"at the next start ({with_pictures} held at least 256 KiB)")
        for path in still:
            self.failures.add("recovery", f"still partial after the next start: {path}")
        if recovered < with_pictures:
            self.failures.add("recovery", f"{with_pictures} interrupted files held pictures, "
                              f"only {recovered} became recordings")
        if not self.log_in():
            self.failures.add("recovery", "admin/admin could not log in after the restart")
            return False
        self.watcher.poll()
        self.watcher.judge_parts = True
        return True

    def terminate_and_check(self):
        self.watcher.poll()
        before = len(self.watcher.parts())
        ended = self.stop_station(signal.SIGTERM)
        self.watcher.poll()
        # What the next starts do with what is left is not this check's business.
        self.watcher.judge_parts = False
        left = [p for folder in self.folders for p in watch.scan(folder)
                if p.endswith(watch.PART_SUFFIX) or p.endswith(watch.AUX_SUFFIX)]
        self.notes.append(f"SIGTERM: {before} files in progress before, "
                          f"{len(left)} partial files after")
        if not ended:
            self.failures.add("sigterm", "the station did not end within 30 s of SIGTERM")
        for name in left[:5]:
            self.failures.add("sigterm", f"partial file left: {name}")

    def fill_disk(self, filler):
        """Writes to filler until not one more byte fits."""
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        block = b"\0" * 1048576
        for size in (1048576, 4096, 1):
            try:
                while os.write(fd, block[:size]) > 0:
                    pass
            except OSError:
                pass  # full at this size; the next smaller one fills what is left
        os.close(fd)

    def full_disk_login(self):
        """The station of the run, and a copy of it that never logged anyone in (its access
        log must be created), each started on a full disk and the disk filled again to its last
        byte once the login window shows (the start's recovery may have freed a little): then
        admin/admin must reach the main window."""
        fresh = os.path.join(self.disk, "fresh")
        shutil.copytree(self.station, fresh, ignore=shutil.ignore_patterns(
            "video", "snapshot", "access.log", "*.lock"))
        filler = os.path.join(self.disk, "filler")
        try:
            for folder, tag, what in ((self.station, "full-disk", "the run's station"),
                                      (fresh, "full-disk-fresh", "a station never logged in")):
                self.fill_disk(filler)
                if not self.start_station(tag, folder):
                    self.failures.add("login_full", f"{what} did not show its login window "
                                      f"with the disk full (see station-{tag}.log)")
                else:
                    self.fill_disk(filler)
                    log(f"{what}: disk filled, {self.free_bytes()} bytes free; logging in")
                    if not self.log_in():
                        self.failures.add("login_full", f"admin/admin did not reach the main "
                                          f"window of {what} with the disk full")
                self.stop_station(signal.SIGTERM)
        finally:
            os.remove(filler)

    def run(self):
        self.make_station()
        self.watcher = watch.FolderWatch(self.folders, self.planted, self.failures,
                                         lambda path, size: self.prober.add(path),
                                         open(os.path.join(self.out, "files.log"), "w"))
        self.prober = watch.Prober(self.failures)
        self.start_sim()
        self.run_start = time.time()
        if not self.start_station("start") or not self.log_in():
            raise RuntimeError("the station did not start or admin/admin did not log in" +
                               ("" if display_alive() else ": the X server is gone"))
        log("logged in; recording")
        minutes = self.args.minutes
        self.run_end = self.run_start + minutes * 60
        if self.watch_until(self.run_start + minutes * 60 * 0.3, "first part") \
                and self.kill_and_recover():
            self.watch_until(self.run_end, "second part")
        self.sample()
        self.search_check()
        self.terminate_and_check()
        self.watcher.poll()
        counts = (self.watcher.finished_seen, self.watcher.deleted, self.watcher.deleted_young)
        # The cameras end with the run, so that their counts of pictures sent cover it alone.
        self.sim_proc.send_signal(signal.SIGTERM)
        self.sim_proc.wait(30)
        self.search_check()
        self.full_disk_login()
        self.watcher.poll()
        if not self.prober.drain(300):
            self.notes.append("ffprobe had not read every recording after 300 s")
        return self.report(*counts)

    # ---- the report ---------------------------------------------------------------------

    def report(self, finished, deleted, deleted_young):
        """Judges what the run left and prints the checks and the figures; finished and
        deleted count the recordings of the run itself, up to its SIGTERM."""
        # A tick is late by the window thread's own work or blocking, or because the machine gave
        # the ready thread no processor (other programs' load: the soak's own simulator, probes
        # and searches share it). The station answers for the first, judged at STALL_LIMIT_MS;
        # the whole lateness only for a freeze an operator would notice.
        late, _ = figures.read_heartbeat(self.env["VARNEX_HEARTBEAT_LOG"], own=True)
        late_raw, _ = figures.read_heartbeat(self.env["VARNEX_HEARTBEAT_LOG"])
        # From each start of the station to SETTLE_S after its login (or, failing that, its next
        # start): the windows open, the password is checked and sixteen cameras connect.
        ends = [next((t for t in self.logins if t >= s), float("inf")) for s in self.starts]
        settling = [(s, min(e + SETTLE_S, n)) for s, e, n in
                    zip(self.starts, ends, self.starts[1:] + [float("inf")])]
        steady_end = self.run_end
        steady = lambda at: self.logins[0] <= at <= steady_end and not figures.within(at, settling)
        faults, sent = figures.read_sim_log(self.sim_log, self.schedule_start)
        stalled = [(b, e + 2) for b, e, _, kind in faults if kind == "stall"]
        short = self.short_spans + ([(self.short_since, steady_end)] if self.short_since else [])
        worst_steady, worst_at = figures.longest(late, steady)
        worst_raw, _ = figures.longest(late_raw, steady)
        worst_settle, _ = figures.longest(late, lambda at: figures.within(at, settling))
        worst_stalled, _ = figures.longest(late, lambda at: steady(at) and figures.within(at, stalled))
        worst_short, _ = figures.longest(late, lambda at: steady(at) and figures.within(at, short))
        over = [(at, ms) for at, ms in late if steady(at) and ms > STALL_LIMIT_MS]
        for at, ms in over[:5]:
            self.failures.add("stall", f"the window thread stalled {ms} ms at "
                              f"{time.strftime('%H:%M:%S', time.localtime(at))}")
        if len(over) > 5:
            self.failures.add("stall", f"... {len(over) - 5} more stalls over {STALL_LIMIT_MS} ms")
        frozen = [(at, ms) for at, ms in late_raw if steady(at) and ms > FREEZE_LIMIT_MS]
        for at, ms in frozen[:5]:
            self.failures.add("freeze", f"the window froze {ms} ms at "
                              f"{time.strftime('%H:%M:%S', time.localtime(at))}")

        allowed = self.threshold - sum(self.watcher.largest_file.values())
        if self.min_free is not None and self.min_free < allowed:
            self.failures.add("free_space", f"free space fell to {self.min_free // 1048576} MB; "
                              f"the threshold less one file per camera is {allowed // 1048576} MB")

        last_pid = self.samples[-1][3] if self.samples else None
        half = [(t, rss) for t, rss, _, pid in self.samples
                if pid == last_pid and steady(t)
                and t >= self.run_start + (self.run_end - self.run_start) / 2]
        slope = figures.slope_per_minute(half)
        growth = slope * (self.run_end - self.run_start) / 120
        mean_rss = sum(r for _, r in half) / len(half) if half else 0
        if half and growth > max(8192, 0.05 * mean_rss):
            self.failures.add("memory", f"resident memory grows {slope:.0f} kB/min over the "
                              f"second half ({growth / 1024:.1f} MB over it)")
        steady_samples = [s for s in self.samples if s[3] == last_pid and steady(s[0])]
        cpu = 0.0
        if len(steady_samples) >= 2:
            first, last = steady_samples[0], steady_samples[-1]
            cpu = (last[2] - first[2]) / (last[0] - first[0])
        rss_start = next((s[1] for s in self.samples if steady(s[0])), 0)
        rss_end = self.samples[-1][1] if self.samples else 0
        total_sent = sum(sent.values())
        recorded = self.prober.pictures
        dropped = total_sent - recorded

        print()
        print("=== soak checks")
        for check, text in CHECKS:
            verdict = "FAIL" if self.failures.failed(check) else "PASS"
            if check in TIMING_CHECKS and not self.args.judge_timing:
                verdict = "note"
                held = "exceeded" if self.failures.failed(check) else "held"
                text += f" ({held}; reported, not judged)"
            print(f"{verdict}  {text}")
            for message in self.failures.messages.get(check, []):
                print(f"        {message}")
            extra = self.failures.counts.get(check, 0) - len(self.failures.messages.get(check, []))
            if extra > 0:
                print(f"        ... {extra} more")
        for note in self.notes:
            print(f"note  {note}")
        fault_kinds = {}
        for _, _, _, kind in faults:
            fault_kinds[kind] = fault_kinds.get(kind, 0) + 1
        print()
        print(f"=== summary for bench/RESULTS.md ({time.strftime('%Y-%m-%d')})")
        print()
        print(f"`bench/soak/run.sh BUILD --minutes {self.args.minutes}`: {CAMERAS} simulated "
              f"cameras at 30 pictures/s of {os.path.basename(self.args.pictures)}, each recording "
              f"{FRAMES_PER_FILE}-picture files with continuous recording on, on a "
              f"{self.args.disk_mb} MB tmpfs with a {self.args.threshold_mb} MB free-space "
              f"threshold; faults: " + ", ".join(f"{n} {k}" for k, n in sorted(fault_kinds.items())))
        print()
        print("| Measure | Value |")
        print("|---|---|")
        print(f"| Station CPU (steady running, one process) | {cpu:.2f} cores |")
        print(f"| RSS at start / at end | {rss_start // 1024} MB / {rss_end // 1024} MB |")
        print(f"| RSS slope over the second half | {slope:+.0f} kB/min |")
        print(f"| Recordings finished / deleted | {finished} / {deleted} |")
        print(f"| ... deleted within {self.watcher.YOUNG_S} s of being finished | "
              f"{deleted_young} |")
        print(f"| Recordings read whole by ffprobe | {self.prober.read_whole} "
              f"({self.prober.unread} deleted before they were read) |")
        print(f"| Playback search rounds / recordings checked | {self.search_rounds} / {self.searched_files} |")
        print(f"| Lowest free space | {(self.min_free or 0) // 1048576} MB |")
        print(f"| Longest window-thread stall of its own, steady running | {worst_steady} ms |")
        print(f"| ... with the time it waited for a processor | {worst_raw} ms |")
        print(f"| ... while a camera stalled / while the disk was short | "
              f"{worst_stalled} ms / {worst_short} ms |")
        print(f"| ... from a start to {SETTLE_S} s after its login (not judged) | {worst_settle} ms |")
        print(f"| Pictures sent / recorded in finished files | {total_sent} / {recorded} |")
        print(f"| Pictures dropped (sent, not in a finished file) | {dropped} "
              f"({100.0 * dropped / total_sent if total_sent else 0:.1f} %) |")
        failed = [check for check, _ in CHECKS if self.failures.failed(check)
                  and (self.args.judge_timing or check not in TIMING_CHECKS)]
        print()
        print("Checks failed: " + (", ".join(failed) if failed else "none"))
        return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--disk", required=True, help="the mounted size-limited file system")
    parser.add_argument("--disk-mb", type=int, required=True)
    parser.add_argument("--threshold-mb", type=int, required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--minutes", type=float, default=3)
    parser.add_argument("--port", type=int, default=47600)
    parser.add_argument("--seed", type=int, default=20)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timing", choices=("judge", "report"), default="judge",
                        help="judge or only report the window's stall figures")
    args = parser.parse_args()
    args.judge_timing = args.timing == "judge"
    soak = Soak(args)
    try:
        return soak.run()
    finally:
        for proc in (soak.station_proc, soak.sim_proc):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()


if __name__ == "__main__":
    sys.exit(main())
