#!/usr/bin/env python3
"""One session of bench/close_beside.sh: starts PROGRAM on PAGE under the X display in $DISPLAY,
edits the document or not, closes it (Ctrl+W) or quits (Ctrl+Q), answers Don't Save when asked,
and prints its figures, one "name value" line each (milliseconds, or kilobytes for memory).

    close_session.py PROGRAM PAGE close|quit EDITED(0|1) HOME_DIR
"""
import os
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_session import POLL, Display, Gone, Program, session_env, settle, xdo  # noqa: E402

program, page, how, edited, home = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1", sys.argv[5]
IDLE_Q = 1.5


def say(name, value):
    print(f"{name} {value:.1f}", flush=True)


def process_cpu(p):
    """Nanoseconds on the CPU of the whole process, its ended threads' included (/proc/PID/stat:
    user and system time, in clock ticks): a thread that ends (the undo packer's, as its
    document goes) takes its time out of the sum over the live threads."""
    with open(f"/proc/{p.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")


def idle(p, q=IDLE_Q, share=0.03):
    if settle(p, False, q, share * q * 1e9, timeout=600) is None:
        raise SystemExit("idle-timeout")


def main():
    dpy = Display()
    env = session_env(home)
    env.pop("QT_QPA_PLATFORM", None)
    # An edited document's title ends in "*".
    title = "^" + re.escape(os.path.basename(page)) + r"\*?$"
    p = Program([program, page], env)
    try:
        end = time.monotonic() + 600
        window = None
        while not window and time.monotonic() < end:
            window = dpy.find(p.pid, title)
            time.sleep(POLL)
        if not window:
            raise SystemExit("no-window")
        idle(p)
        xdo("windowactivate", "--sync", str(window))
        time.sleep(0.3)
        if edited and os.environ.get("EDIT", "typed") == "duplicate":
            # The html row (the third), opened, its head selected and duplicated (Ctrl+D); then the
            # change's snapshot and its packing.
            g = dict(kv.split("=") for kv in xdo("getwindowgeometry", "--shell", str(window)))
            xdo("mousemove", str(int(g["X"]) + 60), str(int(g["Y"]) + 25), "click", "1")
            time.sleep(0.3)
            for key in ("Right", "Down", "ctrl+d"):
                dpy.key(key)
                time.sleep(0.3)
            idle(p)
            time.sleep(3)
            idle(p)
        elif edited:
            # Ctrl+U, three keys and a burst of twenty in the page's title, Ctrl+U back, Validate,
            # 7 s at rest.
            dpy.key("ctrl+u")
            idle(p, q=0.5)
            for k in ["ctrl+Home", "Down", "Down", "End"] + ["Left"] * 15:
                dpy.key(k)
                time.sleep(0.03)
            for ch in "abc":
                dpy.key(ch)
                time.sleep(1.2)
            for ch in "abcdefghijklmnopqrst":
                dpy.key(ch)
                time.sleep(0.025)
            idle(p)
            dpy.key("ctrl+u")
            idle(p, q=0.5)
            dpy.key("ctrl+r")
            idle(p)
            time.sleep(7)
            idle(p)
            # The keyboard back from the property viewer the change showed.
            xdo("windowactivate", "--sync", str(window))
            time.sleep(0.3)
            dpy.key("ctrl+w" if how == "close" else "ctrl+q")
            idle(p, q=0.5)
            # The question: the keys that reach its Don't Save button (the last one answers).
            keys = os.environ.get("DONT_SAVE_KEYS", "space").split()  # focus starts on Don't Save
            for key in keys[:-1]:
                dpy.key(key)
                time.sleep(0.3)
            answer = keys[-1]
        else:
            answer = "ctrl+w" if how == "close" else "ctrl+q"
        if not dpy.find(p.pid, title):
            raise SystemExit("no-window-before-the-answer")
        main0, all0 = p.cpu(True), process_cpu(p)
        t0 = time.monotonic()
        dpy.key(answer)
        gone = None
        main_last = main0
        while True:
            if gone is None and not dpy.find(p.pid, title):
                gone = time.monotonic() - t0
            now = time.monotonic()
            if how == "quit":
                try:
                    main_last = p.cpu(True)
                except Gone:
                    pass
                status = os.wait4(p.pid, os.WNOHANG)
                if status[0] == p.pid:
                    ended = time.monotonic() - t0
                    usage = status[2]
                    say("gone_ms", (gone if gone is not None else ended) * 1e3)
                    say("main_ms", (main_last - main0) / 1e6)
                    say("cpu_ms", ((usage.ru_utime + usage.ru_stime) * 1e9 - all0) / 1e6)
                    say("exit_ms", ended * 1e3)
                    p.proc.returncode = os.waitstatus_to_exitcode(status[1])
                    return
            elif gone is not None:
                break
            if now - t0 > 600:
                raise SystemExit("close-timeout")
            time.sleep(POLL)
        say("gone_ms", gone * 1e3)
        idle(p, q=0.5)
        say("main_ms", (p.cpu(True) - main0) / 1e6)
        say("cpu_ms", (process_cpu(p) - all0) / 1e6)
        time.sleep(max(0.0, t0 + 5 - time.monotonic()))
        say("rss_5s_mb", p.memory()[0] / 1024)
    finally:
        p.stop()


main()
