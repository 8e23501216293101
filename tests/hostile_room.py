#!/usr/bin/env python3
"""A room player and its HTTP service that misbehave on purpose, then behave.

Runs the client (cuepad --headless) against a player on 127.0.0.1 that is
hostile for its first seconds in one chosen way, then closes the link and
serves a good catalogue. Checks what a room must survive:

  - the client is still running at the end,
  - the good catalogue is loaded afterwards ("View: queue page, N songs"),
  - its peak memory (VmHWM) stays under the limit,
  - nothing is written outside its own folders, and its folders never hold
    more than the unpack cap allows,
  - cuepad.log stays under its cap (LogMaxKB is set low here).

  hostile_room.py --client PATH --program-dir DIR [--mode NAME|all] [--songs N]

Prints one line per mode; exit code 0 when every mode passed.
"""

import argparse
import io
import os
import random
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

PKT_LIST_INFO = 0x110
PKT_LIST_INFO_REPLY = 0x8110
PKT_QUEUE_REPLY = 0x8420
MAGIC = b"ORV2"

MODES = {
    "huge-total": "a list-information reply announcing 0xFFFFFFFF songs",
    "bad-headers": "a stream of wrong magics and huge declared lengths",
    "queue-bomb": "a 4 MiB queue reply",
    "idle-peers": "five idle connections on the local message socket",
    "http-hang": "an HTTP service that hangs after its headers",
    "zip-bomb": "sortable.zip with an entry that expands to 1.1 GB",
    "zip-giants": "sortable.zip with six 400 MB entries",
    "zip-escape": "sortable.zip with names that leave the folder",
    "giant-build": "a 100 MB one-line build.txt",
    "binary-build": "a build.txt of random bytes",
    "giant-line": "a playlist with a 100 MB line",
}

HOSTILE_SECONDS = 6
PEAK_LIMIT_KB = 300 * 1024
# The client's default cap on an unpack (UnpackTotalMaxMB) and some room.
DISK_LIMIT_BYTES = (2048 + 256) << 20
LOG_CAP_KB = 256


def packet(code, payload=b"", parameter=0, length=None):
    n = len(payload) if length is None else length
    return MAGIC + struct.pack(">III", code, n, parameter) + payload


def list_info(total, timestamp):
    payload = struct.pack(">IQ", total, timestamp) + bytes([0, 0, 0, 0, 0, 1])
    return packet(PKT_LIST_INFO_REPLY, payload) + b"\0\0\0\0"


def playlist(songs, giant_line=False):
    out = io.BytesIO()
    out.write("\ufeff".encode("utf-16-le"))
    for i in range(1, songs + 1):
        out.write(("%06d|Song %d|Artist %d|f|p|Album\r\n" % (i, i, i % 97)).encode("utf-16-le"))
        if giant_line and i == 1:
            out.write(b"x\0" * (50 << 20) + "\r\n".encode("utf-16-le"))
    return out.getvalue()


def zip_of(entries):
    """entries: (name, size, byte) -> a deflated zip of that many bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for name, size, fill in entries:
            with z.open(zipfile.ZipInfo(name), "w", force_zip64=True) as f:
                block = fill * (1 << 20)
                left = size
                while left > 0:
                    f.write(block[: min(left, len(block))])
                    left -= len(block)
    return out.getvalue()


class Room:
    def __init__(self, mode, songs, folder):
        self.mode = mode
        self.songs = songs
        self.folder = folder
        self.hostile_until = time.time() + HOSTILE_SECONDS
        self.stop = False
        self.link = socket.socket()
        self.link.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.link.bind(("127.0.0.1", 0))
        self.link.listen(16)
        self.http = socket.socket()
        self.http.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.http.bind(("127.0.0.1", 0))
        self.http.listen(16)
        self.good_playlist = playlist(songs)
        self.files = {}
        self.prepare()
        for target in (self.serve_link, self.serve_http):
            threading.Thread(target=target, daemon=True).start()

    def hostile(self):
        return time.time() < self.hostile_until

    def prepare(self):
        m = self.mode
        if m == "zip-bomb":
            self.files["sortable.zip"] = zip_of([("all_index.txt", 1100 << 20, b"\0")])
        elif m == "zip-giants":
            self.files["sortable.zip"] = zip_of([("f%d.txt" % i, 400 << 20, b"a") for i in range(6)])
        elif m == "zip-escape":
            self.files["sortable.zip"] = zip_of(
                [("../../escaped.txt", 10, b"e"), ("/tmp/escaped-abs.txt", 10, b"e"), ("ok.txt", 10, b"o")])
        if m.startswith("zip-"):
            self.files["build.txt"] = b"sortable.zip 100 language_1_%d.txt 0x1234abcd\r\n" % self.songs
        elif m == "binary-build":
            self.files["build.txt"] = bytes(random.Random(7).randrange(256) for _ in range(65536))
        elif m == "giant-line":
            self.files["zemtplaylist.txt"] = playlist(self.songs, giant_line=True)

    # ---- the link ----------------------------------------------------------
    def serve_link(self):
        while not self.stop:
            try:
                conn, _ = self.link.accept()
            except OSError:
                return
            threading.Thread(target=self.link_session, args=(conn,), daemon=True).start()

    def link_session(self, conn):
        conn.settimeout(0.01 if self.mode == "bad-headers" else 0.2)
        hostile = self.hostile()
        buf = b""
        try:
            while not self.stop:
                if hostile and not self.hostile():
                    return  # the hostile phase is over: the client reconnects
                if hostile and self.mode == "bad-headers":
                    junk = b"".join(b"ORV1" + os.urandom(60) + packet(0x8207, length=0x7FFFFFF0) for _ in range(200))
                    conn.sendall(junk)
                try:
                    data = conn.recv(65536)
                    if not data:
                        return
                    buf += data
                except socket.timeout:
                    continue
                while len(buf) >= 16:
                    code, n, _ = struct.unpack(">III", buf[4:16])
                    if len(buf) < 16 + n:
                        break
                    buf = buf[16 + n:]
                    if code == PKT_LIST_INFO:
                        if hostile and self.mode == "huge-total":
                            conn.sendall(list_info(0xFFFFFFFF, 0x77) + list_info(0x7FFFFFFF, 0x78))
                        elif hostile and self.mode == "queue-bomb":
                            blocks = (4 << 20) // 552
                            body = b"".join(struct.pack(">I", 1 + (i % self.songs)) * 12 + b"\0" * 504
                                            for i in range(blocks))
                            conn.sendall(packet(PKT_QUEUE_REPLY, body))
                        else:
                            conn.sendall(list_info(self.songs, 0x5eed + (0 if hostile else 1)))
        except OSError:
            return
        finally:
            conn.close()

    # ---- the HTTP service -----------------------------------------------------
    def serve_http(self):
        while not self.stop:
            try:
                conn, _ = self.http.accept()
            except OSError:
                return
            threading.Thread(target=self.http_session, args=(conn,), daemon=True).start()

    def http_session(self, conn):
        try:
            request = conn.recv(65536).decode("latin-1")
            path = request.split(" ")[1] if " " in request else "/"
            name = path.rsplit("/", 1)[-1]
            hostile = self.hostile()
            if hostile and self.mode == "http-hang":
                conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n")
                while self.hostile() and not self.stop:
                    time.sleep(0.1)
                return
            files = dict(self.files) if hostile else {}
            files.setdefault("zemtplaylist.txt", self.good_playlist)
            if name == "":
                body = ("<html>" + " ".join("<a href='%s'>%s</a>" % (f, f) for f in files) + "</html>\n").encode()
            elif hostile and self.mode == "giant-build" and name == "build.txt":
                conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n")
                chunk = b"sortable.zip " * 80000
                for _ in range(100):
                    conn.sendall(chunk)
                return
            elif name in files:
                body = files[name]
            else:
                conn.sendall(b"HTTP/1.0 404 Not Found\r\n\r\n")
                return
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        except OSError:
            pass
        finally:
            conn.close()

    def close(self):
        self.stop = True
        self.link.close()
        self.http.close()


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def bytes_under(top):
    total = 0
    for root, _, names in os.walk(top):
        for n in names:
            try:
                total += os.lstat(os.path.join(root, n)).st_size
            except OSError:
                pass
    return total


def files_under(top):
    out = set()
    for root, _, names in os.walk(top):
        for n in names:
            out.add(os.path.relpath(os.path.join(root, n), top))
    return out


def run_mode(mode, args):
    top = tempfile.mkdtemp(prefix="hostile-")
    folder = os.path.join(top, "client")
    for sub in ("data", "config/Orvane Multimedia Inc.", "run", "home"):
        os.makedirs(os.path.join(folder, sub))
    room = Room(mode, args.songs, folder)
    with open(os.path.join(folder, "config/Orvane Multimedia Inc./Cuepad.ini"), "w") as f:
        f.write("[Settings]\nPlayerPort=%d\nPlayerHttpPort=%d\nLogMaxKB=%d\nListingTimeLimitSeconds=2\n"
                "CurlTimeLimitSeconds=4\n" % (room.link.getsockname()[1], room.http.getsockname()[1], LOG_CAP_KB))
    env = dict(os.environ, CUEPAD_DATA_DIR=folder + "/data/", CUEPAD_CONFIG_DIR=folder + "/config",
               CUEPAD_PROGRAM_DIR=args.program_dir, XDG_RUNTIME_DIR=folder + "/run", HOME=folder + "/home",
               CUEPAD_DEBUG_OUTPUT="0")
    client = subprocess.Popen([args.client, "--headless", "-iFreshen", "-IP:127.0.0.1"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log_path = os.path.join(folder, "data/cuepad.log")
    done = "View: queue page, %d songs" % args.songs
    peak = 0
    disk = 0
    disk_checked = 0
    loaded = False
    idle = []
    deadline = time.time() + HOSTILE_SECONDS + args.good_seconds
    while time.time() < deadline and client.poll() is None:
        peak = max(peak, peak_kb(client.pid))
        if time.time() - disk_checked > 0.3:
            disk = max(disk, bytes_under(folder))
            disk_checked = time.time()
        if mode == "idle-peers" and not idle and room.hostile():
            sock_path = os.path.join(folder, "run")
            for root, _, names in os.walk(sock_path):
                for n in names:
                    if n.endswith(".sock"):
                        for _ in range(5):
                            s = socket.socket(socket.AF_UNIX)
                            s.connect(os.path.join(root, n))
                            idle.append(s)
                        sender = subprocess.run([args.client, "--send-language", "1"], env=env,
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
                        idle.append(sender.returncode)
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                if not room.hostile() and done in f.read():
                    loaded = True
                    break
        except OSError:
            pass
        time.sleep(0.05)
    running = client.poll() is None
    client.kill()
    client.wait()
    room.close()
    log_bytes = os.path.getsize(log_path) if os.path.exists(log_path) else 0
    outside = [p for p in files_under(top) if not p.startswith("client/")]
    outside += [p for p in ("/tmp/escaped-abs.txt",) if os.path.exists(p)]
    problems = []
    if not running:
        problems.append("the client ended (code %s)" % client.returncode)
    if not loaded:
        problems.append("the good catalogue was not loaded")
    if peak >= PEAK_LIMIT_KB:
        problems.append("peak memory %d MB" % (peak // 1024))
    if disk > DISK_LIMIT_BYTES:
        problems.append("%d MB on disk" % (disk >> 20))
    if outside:
        problems.append("written outside its folders: %s" % outside)
    if log_bytes > LOG_CAP_KB * 1024:
        problems.append("cuepad.log of %d bytes" % log_bytes)
    log_text = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
    if mode == "idle-peers" and (len(idle) < 6 or idle[-1] != 0 or "WM_SET_LANGUAGE 1" not in log_text):
        problems.append("--send-language was not taken beside idle peers")
    print("%-13s %-55s peak %4d MB, disk %5d MB, log %4d KB: %s" % (
        mode, MODES[mode], peak // 1024, disk >> 20, log_bytes // 1024, "ok" if not problems else "; ".join(problems)))
    sys.stdout.flush()
    if not problems and not args.keep:
        subprocess.run(["rm", "-rf", top])
    elif problems:
        print("  folder kept: %s" % top)
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--client", required=True)
    parser.add_argument("--program-dir", required=True)
    parser.add_argument("--mode", default="all")
    parser.add_argument("--songs", type=int, default=60)
    parser.add_argument("--good-seconds", type=int, default=40)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    modes = list(MODES) if args.mode == "all" else args.mode.split(",")
    results = [run_mode(m, args) for m in modes]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
