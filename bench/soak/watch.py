# SPDX-License-Identifier: MIT
"""The soak's view of the recording folders: what appeared, what vanished, and whether each
vanishing was one the station may cause. Standard library only."""

import ctypes
import ctypes.util
import json
import os
import queue
import re
import struct
import subprocess
import threading
import time

# A recording the station names: "r-<camera>_!<flags>_..." ending in ".avi", never hidden.
STATION_NAME = re.compile(r"^r-(\d+)_!\d+_.*\.avi$")
PART_SUFFIX = ".part"
AUX_SUFFIX = ".part.aux"


class Failures:
    """Failed checks by name, with the first few messages of each."""

    KEEP = 6

    def __init__(self):
        self.messages = {}
        self.counts = {}

    def add(self, check, message):
        self.counts[check] = self.counts.get(check, 0) + 1
        kept = self.messages.setdefault(check, [])
        if len(kept) < self.KEEP:
            kept.append(time.strftime("%H:%M:%S ") + message)

    def failed(self, check):
        return self.counts.get(check, 0) > 0


class Entry:
    __slots__ = ("size", "mtime_ns", "kind", "num")

    def __init__(self, name, stat):
        self.size = stat.st_size
        self.mtime_ns = stat.st_mtime_ns
        self.num = None
        if name.endswith(AUX_SUFFIX):
            self.kind = "aux"
        elif name.endswith(PART_SUFFIX):
            self.kind = "part"
        else:
            match = STATION_NAME.match(name)
            self.kind = "station" if match else "other"
            if match:
                self.num = int(match.group(1))


def scan(folder):
    """Every file under folder (sub-folders too), by path relative to it."""
    found = {}

    def walk(path, rel):
        try:
            with os.scandir(path) as entries:
                for item in entries:
                    name = rel + item.name
                    try:
                        if item.is_dir(follow_symlinks=False):
                            walk(item.path, name + "/")
                        elif item.is_file(follow_symlinks=False):
                            found[name] = Entry(item.name, item.stat(follow_symlinks=False))
                    except FileNotFoundError:
                        pass  # gone between the listing and its status
        except FileNotFoundError:
            pass

    walk(folder, "")
    return found


class Inotify:
    """The kernel's file events of folders, through libc (the standard library has no binding):
    every rename and deletion in order, so that none slips between two listings."""

    CLOSE_WRITE, MOVED_FROM, MOVED_TO, CREATE, DELETE = 0x8, 0x40, 0x80, 0x100, 0x200
    OVERFLOW, IS_DIR = 0x4000, 0x40000000
    MASK = CLOSE_WRITE | MOVED_FROM | MOVED_TO | CREATE | DELETE

    def __init__(self):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}

    def add(self, folder):
        wd = self.libc.inotify_add_watch(self.fd, os.fsencode(folder), self.MASK)
        if wd >= 0:
            self.folders[wd] = folder

    def events(self):
        """(mask, folder, name) of every event so far, in order."""
        found = []
        while True:
            try:
                data = os.read(self.fd, 1 << 16)
            except BlockingIOError:
                return found
            at = 0
            while at + 16 <= len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].split(b"\0", 1)[0]
                found.append((mask, self.folders.get(wd), os.fsdecode(name)))
                at += 16 + length


class FolderWatch:
    """Watches the recording folders and judges every file that leaves them, from the kernel's
    events: a finished recording may go only as the oldest finished file of its own camera in
    that folder (sub-folders included); a planted (foreign) file or any other file the station
    does not name may never go; a file in progress (".part") holding a picture may go only by
    being renamed into a finished recording. poll() also lists the folders, for the checks that
    need what is there now."""

    PICTURE_BYTES = 64 * 1024  # a ".part" this large holds at least one picture
    YOUNG_S = 10

    def __init__(self, folders, planted, failures, on_finished, journal=None):
        self.folders = folders  # folder -> camera numbers recording there
        self.planted = set(planted)
        self.failures = failures
        self.on_finished = on_finished
        # A text file that gets every finished and every gone file, stamped when its event was
        # read (at the next poll).
        self.journal = journal
        self.files = {folder: {} for folder in folders}  # the last listing
        self.judge_parts = True
        self.finished_seen = 0
        self.deleted = 0
        self.deleted_young = 0  # within YOUNG_S of being finished
        self.largest_file = {}  # camera -> bytes
        self.arrived = {}  # path -> wall time it was finished
        self.part_sizes = {}  # path -> last size seen
        self.finished = {}  # path -> (camera, last write ns) of every finished recording
        self.top = {}  # every watched folder -> the recording folder it is in
        self.inotify = Inotify()
        for folder in folders:
            self._watch(folder, folder)

    def _watch(self, folder, top):
        self.top[folder] = top
        self.inotify.add(folder)
        for rel, entry in scan(folder).items():
            path = os.path.join(folder, rel)
            if entry.kind == "station" and path not in self.planted:
                self.finished[path] = (entry.num, entry.mtime_ns)
            if "/" in rel and os.path.dirname(path) not in self.top:
                self._watch(os.path.dirname(path), top)

    def poll(self):
        self.events()
        for folder in self.folders:
            self.files[folder] = scan(folder)
            for rel, entry in self.files[folder].items():
                if entry.kind == "part":
                    self.part_sizes[os.path.join(folder, rel)] = entry.size
        self.events()

    def parts(self):
        """Every file in progress now, by absolute path, with its size."""
        return {os.path.join(folder, rel): entry.size
                for folder, files in self.files.items()
                for rel, entry in files.items() if entry.kind == "part"}

    def events(self):
        for mask, folder, name in self.inotify.events():
            if mask & Inotify.OVERFLOW:
                self.failures.add("deletions", "file events were lost (inotify overflow)")
                continue
            if folder is None or not name:
                continue
            path = os.path.join(folder, name)
            if mask & Inotify.IS_DIR:
                if mask & Inotify.CREATE:
                    self._watch(path, self.top[folder])
                continue
            if mask & (Inotify.MOVED_TO | Inotify.CLOSE_WRITE):
                self._arrived(folder, path, name)
            elif mask & Inotify.MOVED_FROM and name.endswith(PART_SUFFIX):
                self.part_sizes.pop(path, None)  # it becomes a recording under its name
            elif mask & (Inotify.DELETE | Inotify.MOVED_FROM):
                self._gone(folder, path, name)

    def _log(self, sign, path, size=""):
        if self.journal is not None:
            self.journal.write(f"{time.strftime('%H:%M:%S')} {sign} {path} {size}\n")
            self.journal.flush()

    def _arrived(self, folder, path, name):
        match = STATION_NAME.match(name)
        if not match or path in self.planted or path in self.finished:
            return
        num = int(match.group(1))
        try:
            stat = os.stat(path)
            written, size = stat.st_mtime_ns, stat.st_size
        except FileNotFoundError:
            # Gone again at once (its deletion event follows): it was the newest recording.
            written, size = time.time_ns(), 0
        self.finished[path] = (num, written)
        self.arrived[path] = time.time()
        self.finished_seen += 1
        self.largest_file[num] = max(self.largest_file.get(num, 0), size)
        self._log("+", path, size)
        self.on_finished(path, size)

    def _gone(self, folder, path, name):
        self._log("-", path)
        top = self.top.get(folder, folder)
        if path in self.planted:
            self.failures.add("foreign", f"foreign file deleted: {path}")
            return
        if name.endswith(AUX_SUFFIX):
            return
        if name.endswith(PART_SUFFIX):
            size = self.part_sizes.pop(path, 0)
            if self.judge_parts and size >= self.PICTURE_BYTES:
                self.failures.add("in_progress", f"a file in progress ({size} bytes or more) "
                                  f"was deleted: {path}")
            return
        if path not in self.finished:
            if not STATION_NAME.match(name):
                self.failures.add("foreign", f"a file the station did not make vanished: {path}")
            return
        num, written = self.finished.pop(path)
        self.deleted += 1
        if time.time() - self.arrived.pop(path, 0) < self.YOUNG_S:
            self.deleted_young += 1
        if num not in self.folders.get(top, []):
            self.failures.add("deletions", f"camera {num}'s recordings are not kept in {top}, "
                              f"yet {path} was deleted")
            return
        older = [p for p, (n, t) in self.finished.items()
                 if n == num and t < written and self.top.get(os.path.dirname(p)) == top]
        if older:
            self.failures.add("deletions", f"{path} deleted while {len(older)} older finished "
                              f"file(s) of camera {num} remained, such as {min(older)}")


class Prober:
    """Reads every finished recording with ffprobe on a thread of its own, newest last."""

    def __init__(self, failures):
        self.failures = failures
        self.queue = queue.Queue()
        self.read_whole = 0
        self.unread = 0  # deleted before ffprobe came to them
        self.pictures = 0
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def add(self, path):
        self.queue.put(path)

    def drain(self, timeout):
        """Waits until every queued file is read (or the time is up)."""
        done = threading.Event()
        self.queue.put(done)
        return done.wait(timeout)

    def _run(self):
        while True:
            item = self.queue.get()
            if isinstance(item, threading.Event):
                item.set()
                continue
            self._probe(item)

    def _probe(self, path):
        command = ["nice", "ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                   "-show_entries", "stream=codec_name,nb_frames,nb_read_packets", "-of", "json",
                   path]
        try:
            run = subprocess.run(command, capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            self.failures.add("ffprobe", f"{path}: ffprobe did not finish within 60 s")
            return
        if not os.path.exists(path):
            self.unread += 1
            return
        streams = []
        try:
            streams = json.loads(run.stdout or "{}").get("streams", [])
        except json.JSONDecodeError:
            pass
        stream = streams[0] if streams else {}
        packets = int(stream.get("nb_read_packets", 0) or 0)
        frames = stream.get("nb_frames")
        problem = None
        if run.returncode != 0 or run.stderr.strip():
            problem = (run.stderr.strip().splitlines() or ["exit status %d" % run.returncode])[0]
        elif stream.get("codec_name") != "mjpeg" or packets == 0:
            problem = "no Motion-JPEG pictures"
        elif frames not in (None, "N/A") and int(frames) != packets:
            problem = f"header counts {frames} pictures, the file holds {packets}"
        if problem:
            self.failures.add("ffprobe", f"{path}: {problem}")
        else:
            self.read_whole += 1
            self.pictures += packets
