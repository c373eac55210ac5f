# SPDX-License-Identifier: MIT
"""What recording costs the whole station, in one run: the station with sixteen cameras not
recording, the same sixteen recording, and ffmpeg copying the same sixteen streams into files.
Started by bench/soak/cost.sh; see there. Standard library only."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import figures
import soak
import watch

STALL_LIMIT_MS = soak.STALL_LIMIT_MS


class CostRun:
    def __init__(self, args):
        self.args = args
        # The station's own set-up, on an ordinary disk with no free-space threshold: nothing
        # is deleted while it is measured.
        self.soak = soak.Soak(argparse.Namespace(
            build=args.build, disk=args.work, threshold_mb=0, pictures=args.pictures,
            port=args.port, seed=0, out=args.out, minutes=0, disk_mb=0))
        self.rows = []

    def window(self, pids):
        """CPU seconds of the processes over the measuring window, after the warm-up."""
        time.sleep(self.args.warmup)
        start = time.time()
        before = [figures.read_process(pid) for pid in pids]
        time.sleep(self.args.seconds)
        after = [figures.read_process(pid) for pid in pids]
        end = time.time()
        if None in before or None in after:
            raise RuntimeError("a measured process ended during its window")
        cpu = sum(a[1] - b[1] for a, b in zip(after, before)) / (end - start)
        return cpu, start, end, sum(a[0] for a in after)

    def station(self, recording):
        run = self.soak
        shutil.rmtree(run.station, ignore_errors=True)
        run.folders, run.planted = {}, []
        run.make_station(recording=recording)
        if not run.start_station("recording" if recording else "watching") or not run.log_in():
            raise RuntimeError("the station did not start or admin/admin did not log in")
        began = time.time()
        time.sleep(soak.SETTLE_S)
        cpu, start, end, rss = self.window([run.station_proc.pid])
        run.stop_station(signal.SIGTERM)
        lasted = time.time() - began
        late, _ = figures.read_heartbeat(run.env["VARNEX_HEARTBEAT_LOG"], own=True)
        stall, _ = figures.longest(late, lambda at: start <= at <= end)
        files = [os.path.join(f, n) for f in run.folders for n in os.listdir(f)
                 if watch.STATION_NAME.match(n) and os.path.join(f, n) not in run.planted]
        pictures = sum(self.pictures(path) for path in files)
        shutil.rmtree(os.path.join(run.station, "video"), ignore_errors=True)
        return cpu, stall, rss, len(files), pictures / lasted

    @staticmethod
    def pictures(path):
        """The pictures in a recording, as ffprobe counts them."""
        run = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                              "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                             capture_output=True, text=True)
        return int(run.stdout.strip() or 0) if run.stdout.strip().isdigit() else 0

    def ffmpeg(self):
        folder = os.path.join(self.args.work, "ffmpeg")
        os.makedirs(folder, exist_ok=True)
        procs = []
        began = time.time()
        for i in range(soak.CAMERAS):
            url = f"http://admin:admin@127.0.0.1:{self.soak.port + i}/GetData.cgi?Status=1"
            procs.append(subprocess.Popen(
                ["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "mpjpeg", "-i", url,
                 "-c", "copy", "-y", os.path.join(folder, f"cam{i + 1}.avi")],
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.args.out, "ffmpeg.log"), "a")))
        try:
            cpu, _, _, rss = self.window([p.pid for p in procs])
        finally:
            for proc in procs:
                proc.send_signal(signal.SIGTERM)
            for proc in procs:
                try:
                    proc.wait(30)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        lasted = time.time() - began
        names = [os.path.join(folder, n) for n in os.listdir(folder)]
        size = sum(os.path.getsize(path) for path in names)
        pictures = sum(self.pictures(path) for path in names)
        shutil.rmtree(folder, ignore_errors=True)
        return cpu, rss, size, pictures / lasted

    def run(self):
        # Picture streams without status blocks, so that ffmpeg's multipart reader gets pictures
        # only; the station gets the very same streams.
        self.soak.start_sim(extra=["--no-status"])
        try:
            watching = self.station(False)
            recording = self.station(True)
            copying = self.ffmpeg()
        finally:
            self.soak.sim_proc.send_signal(signal.SIGTERM)
            self.soak.sim_proc.wait(30)
        cost = recording[0] - watching[0]
        print()
        print(f"=== recording cost for bench/RESULTS.md ({time.strftime('%Y-%m-%d')})")
        print()
        print(f"`bench/soak/cost.sh BUILD --seconds {self.args.seconds}`: {soak.CAMERAS} simulated "
              f"cameras at 30 pictures/s of {os.path.basename(self.args.pictures)} (pictures only, no "
              f"status blocks), layout 16 under Xvfb; CPU of the measured processes over "
              f"{self.args.seconds} s after {soak.SETTLE_S + self.args.warmup} s of warm-up.")
        print()
        print("| Run | CPU | RSS | Longest window-thread stall | Written |")
        print("|---|---|---|---|---|")
        print(f"| Station, not recording | {watching[0]:.2f} cores | {watching[2] // 1024} MB | "
              f"{watching[1]} ms | {watching[3]} files |")
        print(f"| Station, every camera recording | {recording[0]:.2f} cores | "
              f"{recording[2] // 1024} MB | {recording[1]} ms | {recording[3]} AVI files, "
              f"{recording[4]:.0f} pictures/s |")
        print(f"| Recording's cost (difference) | {cost:.2f} cores | | | |")
        print(f"| ffmpeg -f mpjpeg -c copy, one process a camera | {copying[0]:.2f} cores | "
              f"{copying[1] // 1024} MB (all) | | {copying[2] // 1048576} MB, "
              f"{copying[3]:.0f} pictures/s |")
        print()
        print(f"Pictures/s: the pictures in the files over the time each wrote them (the station "
              f"from its login to its end, ffmpeg from its start to its end); the cameras sent "
              f"{soak.CAMERAS * 30}/s.")
        cheap = cost <= copying[0]
        smooth = recording[1] <= STALL_LIMIT_MS
        print()
        print(f"Aim: recording adds no more CPU than ffmpeg's copy: {'met' if cheap else 'NOT met'}; "
              f"no window-thread stall over {STALL_LIMIT_MS} ms while recording: "
              f"{'met' if smooth else 'NOT met'}.")
        return 0 if cheap and smooth else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--port", type=int, default=47700)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--warmup", type=int, default=5)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    run = CostRun(args)
    try:
        return run.run()
    finally:
        for proc in (run.soak.station_proc, run.soak.sim_proc):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()


if __name__ == "__main__":
    sys.exit(main())
