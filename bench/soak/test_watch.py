# SPDX-License-Identifier: MIT
"""The soak's judge of vanished files, on small folders: a judge that let a wrong deletion
pass would make every soak look green."""

import os
import tempfile
import unittest

import figures
import watch


class FolderWatchTest(unittest.TestCase):
    def setUp(self):
        self.dirs = []
        self.fresh()

    def tearDown(self):
        for folder in self.dirs:
            folder.cleanup()

    def fresh(self):
        self.dirs.append(tempfile.TemporaryDirectory())
        self.folder = self.dirs[-1].name
        self.failures = watch.Failures()
        self.finished = []

    def make(self, name, age_s):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(b"x")
        at = 1_700_000_000 - age_s
        os.utime(path, (at, at))
        return path

    def watcher(self, cameras=(1,), planted=()):
        return watch.FolderWatch({self.folder: list(cameras)}, planted, self.failures,
                                 lambda path, size: self.finished.append(path))

    def test_deletions_are_judged_by_camera_and_age(self):
        rows = [
            # name, the files (name, age), the camera(s) of the folder, what vanishes, failed check
            ("oldest_of_its_camera", [("r-1_!0__a.avi", 30), ("r-1_!0__b.avi", 20)], (1,),
             ["r-1_!0__a.avi"], None),
            ("two_oldest_at_once", [("r-1_!0__a.avi", 30), ("r-1_!0__b.avi", 20),
                                    ("r-1_!0__c.avi", 10)], (1,),
             ["r-1_!0__a.avi", "r-1_!0__b.avi"], None),
            ("newer_while_an_older_stays", [("r-1_!0__a.avi", 30), ("r-1_!0__b.avi", 20)], (1,),
             ["r-1_!0__b.avi"], "deletions"),
            ("shared_folder_own_oldest", [("r-15_!0__a.avi", 40), ("r-16_!0__b.avi", 30),
                                          ("r-16_!0__c.avi", 20)], (15, 16),
             ["r-16_!0__b.avi"], None),
            ("camera_not_kept_there", [("r-3_!0__a.avi", 40), ("r-1_!0__b.avi", 30)], (1,),
             ["r-3_!0__a.avi"], "deletions"),
            ("name_the_station_never_makes", [("holiday.avi", 50), ("r-1_!0__a.avi", 30)], (1,),
             ["holiday.avi"], "foreign"),
            ("oldest_in_a_sub_folder", [("r-1_!0_1/r-1_!0__a.avi", 30), ("r-1_!0__b.avi", 20)],
             (1,), ["r-1_!0__b.avi"], "deletions"),
        ]
        for name, files, cameras, vanish, failed in rows:
            with self.subTest(name):
                self.fresh()
                for file, age in files:
                    self.make(file, age)
                judge = self.watcher(cameras)
                judge.poll()
                for file in vanish:
                    os.remove(os.path.join(self.folder, file))
                judge.poll()
                self.assertEqual(sorted(self.failures.counts), [failed] if failed else [])
                self.assertEqual(judge.deleted, sum(1 for f in vanish if f.startswith("r-")))

    def test_a_planted_file_may_never_vanish(self):
        planted = self.make("r-4_!0__2020_1_1_0_0_0_0.avi", 1000)
        judge = self.watcher(planted=[planted])
        judge.poll()
        os.remove(planted)
        judge.poll()
        self.assertEqual(list(self.failures.counts), ["foreign"])

    def test_a_file_in_progress_must_become_a_recording(self):
        judge = self.watcher()
        part = self.make(".avi-AbC123.part", 0)
        with open(part, "wb") as out:
            out.write(b"p" * watch.FolderWatch.PICTURE_BYTES)
        judge.poll()
        finished = os.path.join(self.folder, "r-1_!0__a.avi")
        os.rename(part, finished)
        judge.poll()
        self.assertEqual(self.failures.counts, {})
        self.assertEqual(self.finished, [finished])

        empty = self.make(".avi-Empty1.part", 0)  # no picture yet: its writer may drop it
        lost = self.make(".avi-XyZ789.part", 0)
        with open(lost, "wb") as out:
            out.write(b"p" * watch.FolderWatch.PICTURE_BYTES)
        judge.poll()
        os.remove(empty)
        os.remove(lost)
        judge.poll()
        self.assertEqual(list(self.failures.counts), ["in_progress"])

    def test_a_recording_finished_and_deleted_between_two_listings_is_judged(self):
        self.make("r-1_!0__old.avi", 100)
        judge = self.watcher()
        judge.poll()
        part = self.make(".avi-New001.part", 0)
        fresh = os.path.join(self.folder, "r-1_!0__new.avi")
        os.rename(part, fresh)
        os.remove(fresh)  # the newest went while an older one stays
        judge.poll()
        self.assertEqual(list(self.failures.counts), ["deletions"])
        self.assertEqual(judge.finished_seen, 1)
        self.assertEqual(judge.deleted, 1)


class HeartbeatTest(unittest.TestCase):
    """A stall judged on the whole lateness fails a busy machine; one judged on nothing but
    the wait would pass a station that blocks its window thread."""

    def test_own_lateness_leaves_out_the_wait_for_a_processor(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "heartbeat.log")
            with open(path, "w") as log:
                log.write("start 1000\nlate 2000 130 110\nlate 3000 120 0\n"
                          "late 4000 90 200\nlate 5000 70\nbeat 6000 20\n")
            raw, starts = figures.read_heartbeat(path)
            own, _ = figures.read_heartbeat(path, own=True)
        self.assertEqual(starts, [1.0])
        self.assertEqual(raw, [(2.0, 130), (3.0, 120), (4.0, 90), (5.0, 70), (6.0, 20)])
        self.assertEqual(own, [(2.0, 20), (3.0, 120), (4.0, 0), (5.0, 70), (6.0, 20)])


if __name__ == "__main__":
    unittest.main()
