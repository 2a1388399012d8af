#!/usr/bin/env python3
"""One session of bench/window_run.sh: starts one program on one page under the X display
in $DISPLAY, drives it with xdotool and XTest keys and prints its figures, one "name value" line each
(seconds, or kilobytes for memory). See window_run.sh for the method.

    window_session.py arbolet|peer PROGRAM FILE VAC(0|1) HOME_DIR
    window_session.py batch PROGRAM FOLDER 0 HOME_DIR

bench/close_session.py imports its Display, Program, settle and session_env.
"""
import ctypes
import glob
import os
import re
import select
import signal
import subprocess
import sys
import time
from ctypes import (POINTER, Structure, byref, c_char_p, c_int, c_long, c_short, c_uint, c_ulong,
                    c_ushort, c_void_p, cast)

if __name__ == "__main__":
    kind, program, path, vac, home = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1", sys.argv[5]
keys = int(os.environ.get("KEYS", "5"))
bursts = int(os.environ.get("BURSTS", "5"))
pause = float(os.environ.get("PAUSE", "1.2"))
rest_s = float(os.environ.get("REST", "10"))
open_timeout = float(os.environ.get("OPEN_TIMEOUT", "600"))
step_timeout = float(os.environ.get("STEP_TIMEOUT", "300"))
POLL = 0.005
# Quiet windows: the GUI thread has done with a key when it then runs for less than a tenth of
# KEY_Q seconds over KEY_Q; a switch of view is done when the process runs for less than 3% of
# SWITCH_Q over SWITCH_Q; the process is idle when all its threads run for less than their idle
# noise over IDLE_Q seconds (longer than the one-second pause after which validation after
# change starts).
KEY_Q, IDLE_Q, SWITCH_Q = 0.3, 1.5, 0.5


def say(name, value):
    print(f"{name} {value:.3f}" if isinstance(value, float) else f"{name} {value}", flush=True)


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


class Rectangle(Structure):
    _fields_ = [("x", c_short), ("y", c_short), ("width", c_ushort), ("height", c_ushort)]


class DamageNotify(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("drawable", c_ulong), ("damage", c_ulong), ("level", c_int), ("more", c_int),
                ("timestamp", c_ulong), ("area", Rectangle), ("geometry", Rectangle)]


class WindowAttributes(Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", c_ulong), ("c_class", c_int),
                ("bit_gravity", c_int), ("win_gravity", c_int), ("backing_store", c_int),
                ("backing_planes", c_ulong), ("backing_pixel", c_ulong), ("save_under", c_int),
                ("colormap", c_ulong), ("map_installed", c_int), ("map_state", c_int),
                ("all_event_masks", c_long), ("your_event_mask", c_long),
                ("do_not_propagate_mask", c_long), ("override_redirect", c_int), ("screen", c_void_p)]


class Display:
    """Keys through the XTest extension (a key reaches the server in microseconds, where a
    started xdotool takes tens of milliseconds), and the rectangles of the screen that the
    programs draw, as the server reports them through the DAMAGE extension (no polling of
    pixels, which would take the server's time from the program measured)."""

    def __init__(self):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xdamage = ctypes.CDLL("libXdamage.so.1")
        x11.XOpenDisplay.restype = c_void_p
        x11.XOpenDisplay.argtypes = [c_char_p]
        x11.XDefaultRootWindow.restype = c_ulong
        x11.XDefaultRootWindow.argtypes = [c_void_p]
        x11.XStringToKeysym.restype = c_ulong
        x11.XStringToKeysym.argtypes = [c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
        x11.XFlush.argtypes = [c_void_p]
        x11.XPending.argtypes = [c_void_p]
        x11.XNextEvent.argtypes = [c_void_p, c_void_p]
        x11.XConnectionNumber.argtypes = [c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        self.xdamage.XDamageQueryExtension.argtypes = [c_void_p, POINTER(c_int), POINTER(c_int)]
        self.xdamage.XDamageCreate.restype = c_ulong
        self.xdamage.XDamageCreate.argtypes = [c_void_p, c_ulong, c_int]
        self.d = x11.XOpenDisplay(None)
        if not self.d:
            raise SystemExit("cannot open the display")
        event_base, error_base = c_int(), c_int()
        if not self.xdamage.XDamageQueryExtension(self.d, byref(event_base), byref(error_base)):
            raise SystemExit("the X server has no DAMAGE extension")
        self.damage_event = event_base.value  # + XDamageNotify (0)
        # Raw rectangles (level 0): one event for each drawing on the screen.
        self.xdamage.XDamageCreate(self.d, x11.XDefaultRootWindow(self.d), 0)
        x11.XFlush(self.d)
        self.fd = x11.XConnectionNumber(self.d)
        self.event = (c_long * 24)()
        self.area = (0, 0, 1 << 15, 1 << 15)
        # Looking for a program's window (shown): a few requests to the server from here, where
        # a started xdotool takes tens of milliseconds. A window that goes away meanwhile
        # raises an X error: it is ignored (the default handler would end this process).
        x11.XQueryTree.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_ulong),
                                   POINTER(POINTER(c_ulong)), POINTER(c_uint)]
        x11.XFree.argtypes = [c_void_p]
        x11.XInternAtom.restype = c_ulong
        x11.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
        x11.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, c_long, c_long, c_int, c_ulong,
                                           POINTER(c_ulong), POINTER(c_int), POINTER(c_ulong),
                                           POINTER(c_ulong), POINTER(POINTER(ctypes.c_ubyte))]
        x11.XGetWindowAttributes.argtypes = [c_void_p, c_ulong, c_void_p]
        x11.XSync.argtypes = [c_void_p, c_int]
        self._ignore_errors = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda d, e: 0)
        x11.XSetErrorHandler(self._ignore_errors)
        self.root = x11.XDefaultRootWindow(self.d)
        self.atoms = {n: x11.XInternAtom(self.d, n.encode(), 0) for n in ("_NET_WM_PID", "_NET_WM_NAME", "WM_NAME")}
        self.attributes = WindowAttributes()

    def _children(self, window):
        root, parent, children, count = c_ulong(), c_ulong(), POINTER(c_ulong)(), c_uint()
        if not self.x11.XQueryTree(self.d, window, byref(root), byref(parent), byref(children), byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x11.XFree(children)
        return found

    def _property(self, window, atom):
        kind, size, items, after = c_ulong(), c_int(), c_ulong(), c_ulong()
        data = POINTER(ctypes.c_ubyte)()
        if self.x11.XGetWindowProperty(self.d, window, atom, 0, 1024, 0, 0, byref(kind), byref(size),
                                       byref(items), byref(after), byref(data)) != 0 or not data:
            return None
        if size.value == 32:
            value = [cast(data, POINTER(c_ulong))[i] for i in range(items.value)]
        else:
            value = bytes(data[i] for i in range(items.value * size.value // 8))
        self.x11.XFree(data)
        return value

    def find(self, pid, pattern):
        """A viewable window of process PID whose name matches the regular expression PATTERN
        (looked for among the top windows and their children, as a window manager frames
        them), as its number, or None."""
        for top in self._children(self.root):
            for window in [top] + self._children(top):
                if self._property(window, self.atoms["_NET_WM_PID"]) != [pid]:
                    continue
                name = self._property(window, self.atoms["_NET_WM_NAME"]) or \
                    self._property(window, self.atoms["WM_NAME"]) or b""
                if not re.search(pattern, name.decode("utf-8", "replace")):
                    continue
                # IsViewable (2): it and its ancestors are mapped.
                if self.x11.XGetWindowAttributes(self.d, window, byref(self.attributes)) and \
                        self.attributes.map_state == 2:
                    return window
        return None

    def code(self, name):
        name = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}.get(name, name)
        return self.x11.XKeysymToKeycode(self.d, self.x11.XStringToKeysym(name.encode()))

    def key(self, combo):
        """Presses and releases a key such as "x" or "ctrl+u"."""
        codes = [self.code(n) for n in combo.split("+")]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.d, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.d, c, 0, 0)
        self.x11.XFlush(self.d)

    def click(self):
        """Presses and releases the first mouse button where the pointer is."""
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x11.XFlush(self.d)

    def type(self, text, delay):
        for ch in text:
            self.key(ch)
            time.sleep(delay)

    def drawn(self, timeout):
        """The rectangles (x, y, width, height) drawn in the watched area (the document window)
        that the server has reported, waiting up to TIMEOUT seconds for the first."""
        if not self.x11.XPending(self.d):
            select.select([self.fd], [], [], max(0.0, timeout))
        found = []
        ax, ay, aw, ah = self.area
        while self.x11.XPending(self.d):
            self.x11.XNextEvent(self.d, self.event)
            e = cast(self.event, POINTER(DamageNotify)).contents
            if e.type != self.damage_event:
                continue
            r = e.area
            if r.x < ax + aw and ax < r.x + r.width and r.y < ay + ah and ay < r.y + r.height:
                found.append((r.x, r.y, r.width, r.height))
        return found


class Gone(Exception):
    pass


class Program:
    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        self.pid = self.proc.pid

    def cpu(self, main):
        """Nanoseconds on the CPU: the GUI (first) thread's, or all threads' together."""
        try:
            if main:
                with open(f"/proc/{self.pid}/task/{self.pid}/schedstat") as f:
                    return int(f.read().split()[0])
            total = 0
            for name in glob.glob(f"/proc/{self.pid}/task/*/schedstat"):
                try:
                    with open(name) as f:
                        total += int(f.read().split()[0])
                except OSError:
                    pass  # a thread that ended meanwhile
            return total
        except OSError:
            raise Gone()

    def memory(self):
        """(VmRSS, VmHWM) in kilobytes."""
        values = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0])
        return values["VmRSS"], values["VmHWM"]

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        # Helpers the program started in its session go too.
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except OSError:
            pass


def settle(p, main, q, limit, action=None, from_end=False, timeout=step_timeout):
    """Runs ACTION (if any), then polls the CPU time and returns the seconds from the action
    (its start, or its end with FROM_END) to the first moment after which the program ran for
    less than LIMIT ns over Q seconds; None on timeout."""
    samples = [(time.monotonic(), p.cpu(main))]
    if action:
        action()
    start = time.monotonic() if from_end else samples[0][0]
    if from_end:
        samples = [(start, p.cpu(main))]
    i = 0
    while True:
        time.sleep(POLL)
        now, c = time.monotonic(), p.cpu(main)
        samples.append((now, c))
        while samples[i][0] + q <= now:
            if c - samples[i][1] < limit:
                return max(0.0, samples[i][0] - start)
            i += 1
        if now - start > timeout:
            return None


def timed(name, p, main, q, limit, action, from_end=False):
    """Says NAME's settle() figure; says the error and answers False on a timeout."""
    took = settle(p, main, q, limit, action, from_end)
    if took is None:
        say("error", f"{name}-timeout")
        return False
    say(name, took)
    return True


def noise(p, main, q, seconds):
    """The most CPU time (ns) the idle program took in any Q-second window over SECONDS."""
    samples = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        samples.append((time.monotonic(), p.cpu(main)))
        time.sleep(POLL)
    worst, j = 0, 0
    for i, (t, c) in enumerate(samples):
        while j < len(samples) - 1 and samples[j][0] < t + q:
            j += 1
        if samples[j][0] < t + q:
            break
        worst = max(worst, samples[j][1] - c)
    return worst


def thread_cpu(p):
    """{thread id: (name, nanoseconds on the CPU)} of the process's live threads."""
    times = {}
    for name in glob.glob(f"/proc/{p.pid}/task/*/schedstat"):
        folder = os.path.dirname(name)
        try:
            with open(name) as f:
                ns = int(f.read().split()[0])
            with open(os.path.join(folder, "comm")) as f:
                comm = f.read().strip()
        except OSError:
            continue  # a thread that ended meanwhile
        times[os.path.basename(folder)] = (comm, ns)
    return times


def rest(p, seconds, name):
    """The CPU time (ms) of all the process's threads over SECONDS at rest, given per 20 s, said
    as NAME; NAME_by_s gives the milliseconds of each second, and NAME_by_thread each thread's
    milliseconds over the whole rest, so that work done once (a verdict's memory given back after
    its worker waited) and work of a thread other than the window's show apart from the caret's.
    A thread that ends in the rest counts with the time last seen for it."""
    start = time.monotonic()
    first = thread_cpu(p)
    seen = dict(first)
    seconds_ms, last_total = [], sum(ns for _, ns in first.values())
    while time.monotonic() - start < seconds:
        time.sleep(min(1.0, max(0.0, seconds - (time.monotonic() - start))))
        seen.update(thread_cpu(p))
        total = sum(ns for _, ns in seen.values())
        seconds_ms.append("%.1f" % ((total - last_total) / 1e6))
        last_total = total
    elapsed = time.monotonic() - start
    by_thread = []
    for tid, (comm, ns) in sorted(seen.items()):
        delta = ns - first.get(tid, (comm, 0))[1]
        if delta > 0:
            by_thread.append("%s:%s=%.1f" % (comm.replace(" ", "_"), tid, delta / 1e6))
    say(name + "_by_s", " ".join(seconds_ms))
    say(name + "_by_thread", " ".join(by_thread))
    say(name, (last_total - sum(ns for _, ns in first.values())) / 1e6 * 20.0 / elapsed)


def sounds_played(log):
    """The names of the sounds the program has played so far (the session's stand-in player
    notes each)."""
    try:
        with open(log) as f:
            return [os.path.splitext(os.path.basename(line.split()[-1]))[0] for line in f if line.split()]
    except OSError:
        return []


VERDICT_SOUNDS = ("wellformed", "valid", "bad")


def verdict_to_idle(p, start, log, timeout=120.0):
    """After typing that ends in a validation on its own thread: (the seconds from START to the
    verdict, the seconds from then until the process runs under 2% of a core over 0.5 s, how
    the verdict's moment was found). The verdict's moment is when the program plays its sound,
    which it does as it shows the verdict: the player it starts is the session's stand-in,
    which notes it in LOG, looked at every POLL. A program that played none (no sound files)
    has the last moment a thread other than the GUI thread ran instead, which takes in what
    the worker does after the verdict (the checked tree put away, and the memory it kept
    given back 5 s later)."""
    samples = []
    heard = len(sounds_played(log))
    sounded = None
    while True:
        now, main_ns, all_ns = time.monotonic(), p.cpu(True), p.cpu(False)
        samples.append((now, main_ns, all_ns))
        if sounded is None:
            played = sounds_played(log)
            if any(name in VERDICT_SOUNDS for name in played[heard:]):
                sounded = now
        if now - start > timeout:
            return None
        # Settled once the last 3 s have stayed under 2% and no worker has run in them.
        old = [s for s in samples if s[0] <= now - 3.0]
        if old and all_ns - old[-1][2] < 0.02 * 3.0e9 and \
                (all_ns - main_ns) - (old[-1][2] - old[-1][1]) < 1e6:
            break
        time.sleep(POLL)
    verdict, how = start, "sound"
    if sounded is not None:
        verdict = sounded
    else:
        how = "worker"
        for a, b in zip(samples, samples[1:]):
            if (b[2] - b[1]) - (a[2] - a[1]) > 2e5:
                verdict = b[0]
    quiet = None
    for i, (t, _, c) in enumerate(samples):
        if t < verdict:
            continue
        j = next((j for j in range(i, len(samples)) if samples[j][0] >= t + 0.5), None)
        if j is None:
            break
        if all(samples[k][2] - c < 0.02 * (samples[k][0] - t) * 1e9 + 1e6 for k in range(i, len(samples))
               if samples[k][0] - t >= 0.5):
            quiet = t
            break
    return verdict - start, (quiet if quiet is not None else samples[-1][0]) - verdict, how


def shown_window(dpy, pid, name, timeout):
    """As find_window, looked for through the bench's own connection every POLL seconds."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = dpy.find(pid, name)
        if found:
            return str(found)
        time.sleep(POLL)
    return None


def find_window(pid, name, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = xdo("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name)
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def key_latency(p, dpy):
    """(a) One key typed after PAUSE seconds: the seconds until the program draws a rectangle
    of its document window that it did not draw during the pause (the caret's blinking draws
    only those); then waits for its GUI thread to be quiet (under 10% of KEY_Q)."""
    dpy.drawn(0)
    seen = set()
    end = time.monotonic() + pause
    while (left := end - time.monotonic()) > 0:
        seen.update(dpy.drawn(left))
    start = time.monotonic()
    dpy.key("x")
    while not any(r not in seen for r in dpy.drawn(start + step_timeout - time.monotonic())):
        if time.monotonic() - start > step_timeout:
            return None
    shown = time.monotonic() - start
    return shown if settle(p, True, KEY_Q, 0.1 * KEY_Q * 1e9) is not None else None


def batch(p, dpy, folder):
    """(e) The Batch Validator on FOLDER: the seconds from a click on its Batch Validate button
    to idle (the pointer put on the button beforehand)."""
    window = find_window(p.pid, "^untitled$", open_timeout)
    if not window or settle(p, False, IDLE_Q, 0.03 * IDLE_Q * 1e9) is None:
        say("error", "no-window")
        return
    xdo("windowactivate", "--sync", window)
    time.sleep(0.3)
    dpy.key("ctrl+shift+alt+r")
    validator = find_window(p.pid, "^Batch Validator$", 30)
    if not validator:
        say("error", "no-batch-validator")
        return
    time.sleep(0.5)
    # Its Choose button, then the folder typed into the dialog.
    xdo("mousemove", "--window", validator, "365", "110", "click", "1")
    dialog = find_window(p.pid, "^Find Directory$", 30)
    if not dialog:
        say("error", "no-folder-dialog")
        return
    xdo("windowactivate", "--sync", dialog)
    time.sleep(0.3)
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "5", folder)
    xdo("key", "Return")
    time.sleep(1.0)
    if settle(p, False, IDLE_Q, 0.02 * IDLE_Q * 1e9) is None:
        say("error", "idle-timeout")
        return
    limit = max(4e6, 1.5 * noise(p, False, IDLE_Q, 3.0) + 2e6)
    # The pointer is put on the button first; the time runs from the click itself (through
    # XTest, which takes microseconds where a started xdotool takes tens of milliseconds).
    xdo("mousemove", "--window", validator, "355", "229")
    time.sleep(0.3)
    if not timed("batch", p, False, IDLE_Q, limit, dpy.click):
        return
    rss, hwm = p.memory()
    say("hwm_batch", hwm)


def session_env(home):
    """The environment of a session's program: its own home, user folders and run-time folder
    under HOME (made here), so that it hands its work to no other copy."""
    env = dict(os.environ)
    for sub in ("config", "data", "cache", "run"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/run", NO_AT_BRIDGE="1")
    return env


def main():
    # A stop from outside (the run's time limit) still closes the program.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    dpy = Display()
    env = session_env(home)
    # The sound player the program looks for on PATH (any of its names) is a stand-in that
    # notes the sound played, with nothing played: the verdict's moment is when its sound is.
    players = os.path.join(home, "players")
    sound_log = os.path.join(home, "sounds.log")
    os.makedirs(players, exist_ok=True)
    for name in ("pw-play", "paplay", "aplay"):
        player = os.path.join(players, name)
        with open(player, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{sound_log}'\n")
        os.chmod(player, 0o755)
    env["PATH"] = players + os.pathsep + env.get("PATH", "")
    base = os.path.basename(path)
    title = f"^{base}$" if kind == "arbolet" else f"^{base} - "
    screen_w, screen_h = (int(v) for v in xdo("getdisplaygeometry"))
    launched = time.monotonic()
    p = Program([program] if kind == "batch" else [program, path], env)
    try:
        if kind == "batch":
            batch(p, dpy, path)
            return
        window = shown_window(dpy, p.pid, title, open_timeout)
        if not window:
            say("error", "no-window")
            return
        # Opened: the window is there and the process has been idle for IDLE_Q (a generous
        # limit here: 3% of the window, as its noise is not known yet).
        shown = time.monotonic()
        took = settle(p, False, IDLE_Q, 0.03 * IDLE_Q * 1e9, timeout=open_timeout)
        if took is None:
            say("error", "open-timeout")
            return
        say("open", shown - launched + took)
        rss, hwm = p.memory()
        say("rss_open", rss)
        say("hwm_open", hwm)

        def activate():
            xdo("windowactivate", "--sync", window)
            # The pointer out of the way, over no window.
            xdo("mousemove", str(screen_w - 1), str(screen_h - 1))
            time.sleep(0.3)

        def switch(name):
            return timed(name, p, False, SWITCH_Q, 0.03 * SWITCH_Q * 1e9, lambda: dpy.key("ctrl+u"))

        activate()
        if kind == "arbolet":
            if not switch("to_source"):
                return
            if vac:
                # Tools > Validate After Change: a click on the first menu title of the bar,
                # Right to Tools, Down over the enabled items above it (Full Expand, Clean XML,
                # Check Well-Formedness, Validate, Batch Validate...), Return.
                bar = find_window(p.pid, "^Arbolet$", 10)
                geometry = dict(kv.split("=") for kv in xdo("getwindowgeometry", "--shell", bar))
                xdo("mousemove", str(int(geometry["X"]) + 20), str(int(geometry["Y"]) + 9), "click", "1")
                time.sleep(0.4)
                xdo("key", "--delay", "100", "Right", "Right", "Right")
                xdo("key", "--delay", "100", *["Down"] * 5)
                xdo("key", "Return")
                time.sleep(0.3)
                activate()
        geometry = dict(kv.split("=") for kv in xdo("getwindowgeometry", "--shell", window))
        x, y = max(0, int(geometry["X"])), max(0, int(geometry["Y"]))
        dpy.area = (x, y, min(int(geometry["WIDTH"]), screen_w - x), min(int(geometry["HEIGHT"]), screen_h - y))
        # The caret into the page's title text, so that the typed letters keep the page valid.
        for k in ["ctrl+Home", "Down", "Down", "End"] + ["Left"] * 15:
            dpy.key(k)
            time.sleep(0.03)
        # The idle program's own activity (the caret's blinking, timers): the most CPU time it
        # takes over IDLE_Q, measured after it has been quiet (under 2%) for that long.
        if settle(p, False, IDLE_Q, 0.02 * IDLE_Q * 1e9) is None:
            say("error", "idle-timeout")
            return
        idle_limit = max(4e6, 1.5 * noise(p, False, IDLE_Q, 4.5) + 2e6)
        say("idle_limit_ms", idle_limit / 1e6)
        for k in range(keys):
            shown = key_latency(p, dpy)
            if shown is None:
                say("error", "key-timeout")
                return
            say("key", shown)
            if k == 0:
                # The memory after the first typing pause: resident once the program is idle
                # again (the pause's snapshot taken, and with VAC its validation run done).
                if settle(p, False, IDLE_Q, idle_limit) is None:
                    say("error", "idle-timeout")
                    return
                rss, hwm = p.memory()
                say("rss_pause", rss)
        # (b) bursts of 20 letters at 40 a second, each after the process was idle for a second.
        for b in range(bursts):
            if settle(p, False, IDLE_Q, idle_limit) is None:
                say("error", "idle-timeout")
                return
            time.sleep(1.0)
            if vac and kind == "arbolet" and b == bursts - 1:
                # The last burst with Validate After Change: from the last letter to the verdict
                # (its sound played), and from the verdict to under 2% of a core.
                dpy.type("abcdefghijklmnopqrst", 0.025)
                found = verdict_to_idle(p, time.monotonic(), sound_log)
                if found is None:
                    say("error", "verdict-timeout")
                    return
                say("to_verdict", found[0])
                say("verdict_idle", found[1])
                say("verdict_by", found[2])
                continue
            if not timed("burst", p, False, IDLE_Q, idle_limit,
                         lambda: dpy.type("abcdefghijklmnopqrst", 0.025), from_end=True):
                return
        # (d) the CPU time at rest in the source view (the caret blinking), per 20 s.
        if kind == "arbolet" and rest_s > 0:
            rest(p, rest_s, "rest_source_ms")
        # (c) memory after that typing.
        rss, hwm = p.memory()
        say("rss_typed", rss)
        say("hwm_typed", hwm)
        if kind == "arbolet":
            if not switch("to_tree"):
                return
            rss, hwm = p.memory()
            say("rss_tree", rss)
            say("hwm_tree", hwm)
            if rest_s > 0:
                rest(p, rest_s, "rest_tree_ms")
    except Gone:
        say("error", "program-ended")
    finally:
        if os.environ.get("WINDOW_RUN_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["WINDOW_RUN_SHOT"]])
        p.stop()


if __name__ == "__main__":
    main()
