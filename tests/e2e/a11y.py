"""Reading the installer's windows as a screen reader does, through a11y_probe.exe (MSAA from
another process), and giving a window the keyboard without touching the mouse."""
import os
import subprocess
import tempfile

import harness

A11Y_PROBE_EXE = os.environ.get("QUOR_A11Y_PROBE_EXE")

ROLE_CLIENT = 0x0A
ROLE_DIALOG = 0x12
ROLE_PAGE = 0x26
ROLE_STATIC_TEXT = 0x29
ROLE_EDITABLE_TEXT = 0x2A
ROLE_PUSH_BUTTON = 0x2B
ROLE_CHECK_BOX = 0x2C
ROLE_RADIO_BUTTON = 0x2D
ROLE_PROGRESS_BAR = 0x30
STATE_UNAVAILABLE = 0x1
STATE_CHECKED = 0x10
STATE_FOCUSED = 0x4
STATE_FOCUSABLE = 0x100000


class Element:
    def __init__(self, line):
        depth, role, state, self.name, self.value, place, self.action = line.split("\t")
        self.depth, self.role, self.state = int(depth), int(role), int(state, 16)
        self.place = tuple(int(v) for v in place.split())

    def __repr__(self):
        return "Element(%r, role=%#x, state=%#x)" % (self.name, self.role, self.state)


def run(prefix, display, *args, timeout=60):
    """The probe's exit code and its lines."""
    result = prefix.run([A11Y_PROBE_EXE] + list(args), locale="zh", display=display, timeout=timeout)
    return result.returncode, result.stdout.decode("utf-8", "replace").splitlines()


def tree(prefix, display, window_class):
    """The window's accessible elements in tree order, or None when it answers nothing."""
    code, lines = run(prefix, display, "tree", window_class)
    return [Element(line) for line in lines if line] if code == 0 else None


class TreeWhen:
    """The accessible tree of a window at the moment a window of another class appears, read by
    a probe started now, so that a window shown only for moments is not missed."""

    def __init__(self, prefix, display, window_class, awaited_class):
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["wine", A11Y_PROBE_EXE, "tree-when", window_class, awaited_class],
                                     env=prefix.env("zh", display), stdout=self.output, stderr=subprocess.DEVNULL)

    def elements(self, timeout=90):
        """The elements, or None when the awaited window never came (or the other answered nothing)."""
        code = self.proc.wait(timeout)
        self.output.seek(0)
        lines = self.output.read().decode("utf-8", "replace").splitlines()
        self.output.close()
        return [Element(line) for line in lines if line] if code == 0 else None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if not self.output.closed:
            self.output.close()


def named(elements, name):
    return next((e for e in elements if e.name == name), None)


def focused(prefix, display, window_class):
    """The name of the element that has the focus, or None."""
    code, lines = run(prefix, display, "focus", window_class)
    if code != 0 or not lines or lines[0] == "none":
        return None
    return Element(lines[0]).name


def do_default_action(prefix, display, window_class, name):
    code, _ = run(prefix, display, "do", window_class, name)
    return code == 0


class EventWatch:
    """The window's focus, state, name and value events, seen from another process: for at most
    that long, until the window is gone, or until `focus_events` controls got the focus."""

    def __init__(self, prefix, display, window_class, seconds, focus_events=0):
        self.output = tempfile.TemporaryFile()
        ready = prefix.drive_c("a11y-watch-ready")
        if os.path.exists(ready):
            os.remove(ready)
        self.proc = subprocess.Popen(
            ["wine", A11Y_PROBE_EXE, "watch", window_class, str(seconds), "C:\\a11y-watch-ready", str(focus_events)],
            env=prefix.env("zh", display), stdout=self.output, stderr=subprocess.DEVNULL)
        harness.wait_for(lambda: os.path.exists(ready) or self.proc.poll() is not None, 60, what="the event hook")

    def events(self, timeout=180):
        """[(kind, Element or None)] once the watch has ended."""
        self.proc.wait(timeout)
        self.output.seek(0)
        out = []
        for line in self.output.read().decode("utf-8", "replace").splitlines():
            kind, _, rest = line.partition("\t")
            out.append((kind, Element(rest) if rest and rest != "?" else None))
        self.output.close()
        return out


def give_keyboard(window):
    """The X input focus, as a window manager gives it: no click, no pointer move."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window.id], env=dict(os.environ, DISPLAY=window.display.name),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
