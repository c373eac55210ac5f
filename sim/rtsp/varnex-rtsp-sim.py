#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A test RTSP camera on 127.0.0.1, made with GStreamer's RTSP server.

Serves, from a folder of JPEG pictures (f001.jpg, f002.jpg, ...) or one photo looped with a
running clock over it:
  /stream1  H.264 with AAC sound (a tone)
  /stream2  H.265, when an H.265 encoder is installed
  /video    H.264 without sound
Prints "READY <port>" on stdout once it listens, and runs until killed.
"""
import argparse
import glob
import os
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402


def picture_source(args):
    if args.pictures and sorted(glob.glob(os.path.join(args.pictures, "f[0-9][0-9][0-9].jpg"))):
        location = os.path.join(args.pictures, "f%03d.jpg")
        return (f'multifilesrc location="{location}" index=1 start-index=1 loop=true '
                f'caps="image/jpeg,framerate={args.rate}/1" ! jpegdec ! videoconvert ')
    photo = (f'multifilesrc location="{args.photo}" loop=true '
             f'caps="image/jpeg,framerate={args.rate}/1" ! jpegdec ! videoconvert ')
    # The clock needs GStreamer's text overlay (Debian's gstreamer1.0-x); without it the photo is
    # served still rather than not at all.
    if Gst.ElementFactory.find("timeoverlay"):
        photo += ('! timeoverlay halignment=right valignment=bottom font-desc="Sans 24" ! '
                  'videoconvert ')
    return photo


def video(args, encoder):
    # H.265 encoding costs several times H.264's: its stream is a quarter of the size, so that
    # the test camera keeps up on a small machine.
    width, height = (args.width, args.height) if encoder == "h264" else (args.width // 2,
                                                                           args.height // 2)
    scaled = (f"{picture_source(args)} ! videoscale ! videorate ! "
              f"video/x-raw,width={width},height={height},framerate={args.rate}/1 ! ")
    keyint = args.rate * 2
    if encoder == "h264":
        return (scaled + "x264enc tune=zerolatency speed-preset=ultrafast "
                f"key-int-max={keyint} bitrate=2000 ! video/x-h264,profile=main ! "
                "rtph264pay name=pay0 pt=96 config-interval=-1")
    return (scaled + f"x265enc tune=zerolatency speed-preset=ultrafast key-int-max={keyint} ! "
            "rtph265pay name=pay0 pt=96 config-interval=-1")


def sound():
    return (" audiotestsrc is-live=true wave=sine freq=440 volume=0.2 ! audioconvert ! "
            "audioresample ! audio/x-raw,rate=16000,channels=1 ! avenc_aac ! "
            "rtpmp4apay name=pay1 pt=97")


def mount(server, path, launch, auth):
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch("( " + launch + " )")
    factory.set_shared(True)
    if auth:
        permissions = GstRtspServer.RTSPPermissions()
        permissions.add_permission_for_role("viewer", "media.factory.access", True)
        permissions.add_permission_for_role("viewer", "media.factory.construct", True)
        factory.set_permissions(permissions)
    server.get_mount_points().add_factory(path, factory)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--pictures", default="", help="folder of f001.jpg ...")
    parser.add_argument("--photo",
                        default=os.path.join(here, "..", "..", "tests", "data",
                                             "photo_640x480.jpg"))
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=480)
    parser.add_argument("--rate", type=int, default=25)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))
    auth = bool(args.user)
    if auth:
        rtsp_auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "viewer")
        rtsp_auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
        server.set_auth(rtsp_auth)

    mount(server, "/stream1", video(args, "h264") + sound(), auth)
    mount(server, "/video", video(args, "h264"), auth)
    if Gst.ElementFactory.find("x265enc"):
        mount(server, "/stream2", video(args, "h265"), auth)

    if server.attach(None) == 0:
        print("cannot listen", file=sys.stderr)
        return 1
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    print(f"READY {server.get_bound_port()}", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
