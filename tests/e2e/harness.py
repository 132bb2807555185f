"""Helpers for end-to-end tests of the real installer under Wine and Xvfb.

Every test gets a fresh, throwaway Wine prefix (a copy of $QUOR_WINE_TEMPLATE when set) and its
own Xvfb display; both are torn down when the test ends, also when it fails. Nothing here sleeps
for luck: every wait polls a condition with a bounded time-out.
"""
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETUP_EXE = os.environ.get("QUOR_SETUP_EXE", os.path.join(ROOT, "dist", "quor-rds-setup.exe"))

LOCALES = {"zh": "zh_CN.UTF-8", "en": "en_US.UTF-8"}


class TimeoutError_(AssertionError):
    pass


def required_file(variable):
    """The file the environment variable names (ctest sets them); a failure when it is unset or
    the file is missing, so that a test never passes without what it needs."""
    path = os.environ.get(variable)
    if not path or not os.path.isfile(path):
        raise AssertionError("%s names no file (%r): run the test through ctest after a build" % (variable, path))
    return path


def wait_for(condition, timeout=30.0, interval=0.1, what="condition"):
    """Polls `condition` until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError_("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Display:
    """A private Xvfb server."""

    def __init__(self, width=1280, height=900):
        self.proc = None
        # Many tests (and other users' runs) start displays at once: a number is ours only once
        # our own server holds its lock. Two servers started on one number would otherwise both
        # look fine until the first one ends and takes the other test's windows with it.
        numbers = list(range(150, 400))
        random.shuffle(numbers)
        for n in numbers:
            if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
                continue
            self.name = ":%d" % n
            self.proc = subprocess.Popen(
                ["Xvfb", self.name, "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: (self._holds_lock(n) and os.path.exists("/tmp/.X11-unix/X%d" % n))
                         or self.proc.poll() is not None, 10, what="Xvfb")
            except TimeoutError_:
                pass
            if self.proc.poll() is None and self._holds_lock(n):
                return
            self.close()
        raise RuntimeError("no free X display")

    def _holds_lock(self, n):
        try:
            with open("/tmp/.X%d-lock" % n) as f:
                return int(f.read().strip()) == self.proc.pid
        except (OSError, ValueError):
            return False

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()


class Prefix:
    """A throwaway Wine prefix."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="quor-e2e.")
        self.holder = self.holder_display = None
        try:
            template = os.environ.get("QUOR_WINE_TEMPLATE")
            if template and os.path.isdir(template):
                subprocess.run(["cp", "-a", template + "/.", self.path + "/"], check=True)
                # Debian's Wine names its server folder's parent in this file. A copy would share
                # the template's, where the server folder is named after the prefix folder's
                # inode: a prefix made just after another one was deleted often gets its inode,
                # and so that prefix's server folder. Without the file the prefix gets its own.
                if os.path.exists(os.path.join(self.path, SERVER_PARENT_FILE)):
                    os.remove(os.path.join(self.path, SERVER_PARENT_FILE))
            else:
                subprocess.run(["bash", "-c", 'source "$0"/scripts/wine-lib.sh && quor_boot_prefix "$1"',
                               ROOT, self.path], check=True)
        except BaseException:
            # A copy cut short (a full disk) is hundreds of megabytes: it goes with the failure.
            self.close()
            raise

    def hold_desktop(self, display, locale="zh"):
        """Keeps Wine's desktop process of the prefix until the prefix is closed, with a hidden
        window of the probe's. Without it the desktop ends a second after the last program with a
        window, and a program that starts just then cannot create its window. The probe is the
        prefix's first program with a window: the desktop starts with its display and locale.
        A holder that has ended (its server was ended) or holds another display is replaced."""
        if self.holder and self.holder.poll() is None and self.holder_display is display:
            return
        self._end_holder()
        self.holder_display = display
        self.holder_output = tempfile.TemporaryFile()
        self.holder = subprocess.Popen(["wine", required_file("QUOR_PROBE_EXE"), "hold-desktop"],
                                       env=self.env(locale, display), stdout=self.holder_output,
                                       stderr=subprocess.DEVNULL)

        def held():
            self.holder_output.seek(0)
            if self.holder.poll() is not None:
                raise AssertionError("the desktop's holder ended with %s" % self.holder.returncode)
            return b"held" in self.holder_output.read()
        wait_for(held, 60, what="the desktop's holder")

    def env(self, locale="zh", display=None):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.path, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                   LANG=LOCALES.get(locale, locale), LC_ALL=LOCALES.get(locale, locale))
        if display:
            env["DISPLAY"] = display.name
        else:
            env.pop("DISPLAY", None)
        return env

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def unix_path(self, windows_path):
        """C:\\a\\b -> <prefix>/drive_c/a/b (case as given)."""
        assert windows_path[1:3] == ":\\", windows_path
        return self.drive_c(*[p for p in windows_path[3:].split("\\") if p])

    def run(self, args, locale="zh", timeout=60, display=None, extra_env=None):
        """Runs a program in the prefix and waits for it. Its output goes through files, not pipes:
        the first program of a prefix starts Wine's services, which inherit its handles and would
        keep a pipe open long after the program has ended."""
        env = dict(self.env(locale, display), **(extra_env or {}))
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.run(["wine"] + list(args), env=env, timeout=timeout, stdout=out, stderr=err)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(proc.args, proc.returncode, out.read(), err.read())

    def reg_query(self, key, value=None):
        """The data of a registry value as a string, or None when it is missing."""
        args = ["reg", "query", key] + (["/v", value] if value else ["/ve"])
        out = self.run(args).stdout.decode("utf-8", "replace")
        for line in out.splitlines():
            fields = [f.strip() for f in line.strip().split("    ") if f.strip()]
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                return fields[2] if len(fields) > 2 else ""
        return None

    def reg_add(self, key, value, data, kind="REG_SZ"):
        args = ["reg", "add", key, "/t", kind, "/d", data, "/f"] + (["/v", value] if value else ["/ve"])
        self.run(args)

    def processes_named(self, image):
        """The Unix ids of this prefix's running Windows programs whose command line names the
        image."""
        return processes_of(self.path, image)

    def command_lines(self):
        """The command lines of this prefix's running processes, by Unix id."""
        lines = {}
        for pid in self.processes_named(""):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    lines[pid] = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            except OSError:
                continue
        return lines

    def end_processes(self):
        """Ends every process of the prefix, its server and the desktop holder too (a test's next
        start holds the desktop again)."""
        self._end_holder()
        end_processes(self.path, self.env())

    def close(self):
        """Ends every process of the prefix and deletes it with its server folder."""
        self._end_holder()
        server_parent = self._server_parent()
        try:
            end_processes(self.path, self.env())
        finally:
            shutil.rmtree(self.path, ignore_errors=True)
            if server_parent:
                shutil.rmtree(server_parent, ignore_errors=True)

    def _end_holder(self):
        if self.holder:
            self.holder.kill()
            self.holder.wait()
            self.holder_output.close()
            self.holder = None

    def _server_parent(self):
        """The folder Debian's Wine made for the prefix's server folder, or None."""
        try:
            with open(os.path.join(self.path, SERVER_PARENT_FILE)) as f:
                name = f.read().strip()
        except OSError:
            return None
        return os.path.join(tempfile.gettempdir(), name) if name.startswith("wine-") else None


# Debian's Wine keeps the name of its server folder's parent (in the temporary folder) here.
SERVER_PARENT_FILE = "wineserver"


def end_processes(prefix_path, env):
    """Ends the prefix's server, which ends its clients, and waits until none of the prefix's
    processes is left. A program that was being started just then (the desktop process, started
    for a program's first window) is no client yet: it waits for the gone server's answer for
    ever. Such a one is ended by its id."""
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: not processes_of(prefix_path), 5, what="the prefix's processes to end")
        return
    except TimeoutError_:
        pass
    for pid in processes_of(prefix_path):
        try:
            os.kill(pid, 9)
        except OSError:
            pass
    wait_for(lambda: not processes_of(prefix_path), 10, what="the prefix's processes to end")


def processes_of(prefix_path, image=""):
    """The Unix ids of the running processes of the prefix (by their WINEPREFIX) whose command
    line names the image (Wine shows a program's Windows command line as its process's)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                line = f.read().decode("utf-8", "replace").lower()
            if image.lower() not in line:
                continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("WINEPREFIX=" + prefix_path).encode() in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            continue
    return found


class Window:
    def __init__(self, display, wid):
        self.display, self.id = display, wid

    def _xdo(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=self.display.name)).stdout

    def geometry(self):
        out = self._xdo("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y, button=1):
        """A real press and release at client coordinates."""
        left, top, _, _ = self.geometry()
        click_screen(self.display, left + x, top + y, button)

    def move_mouse(self, x, y):
        self._xdo("mousemove", "--window", self.id, x, y)

    def drag(self, x, y, dx, dy, until=None):
        """Press at client x, y, move by dx, dy in steps and release. Screen coordinates are used
        for the moves, since the window itself may move under the pointer. `until`, when given,
        is waited for before the release: what the drag must have done by then."""
        left, top, _, _ = self.geometry()
        sx, sy = left + x, top + y
        move_pointer(self.display, sx, sy)
        self._xdo("mousedown", 1)
        for i in range(1, 11):
            move_pointer(self.display, sx + dx * i // 10, sy + dy * i // 10)
        if until:
            wait_for(until, 10, what="the drag's effect")
        self._xdo("mouseup", 1)

    def wheel(self, x, y, down=True, times=1):
        self._xdo("mousemove", "--window", self.id, x, y)
        for _ in range(times):
            self._xdo("click", 5 if down else 4)

    def type(self, text):
        self._xdo("type", "--delay", "20", text)

    def key(self, *keys):
        self._xdo("key", *keys)

    def screenshot(self):
        """The window's pixels as an Image (client area = whole window: it has no frame)."""
        return self.display_screenshot().crop(*self.geometry())

    def display_screenshot(self):
        return screenshot(self.display)


def find_window(display, name=None, cls=None):
    """A visible window with exactly this title (compared here: xdotool's own name search does
    not match non-ASCII titles), or of this X class. Wine names a window's X class after the
    program ("quor-rds-setup-small.exe"), not after its Windows class: a Windows class such as
    "#32770" is never an X class; ask the probe for those."""
    env = dict(os.environ, DISPLAY=display.name)
    args = ["xdotool", "search", "--onlyvisible"] + (["--class", cls] if cls else ["--name", ""])
    for wid in reversed(subprocess.run(args, capture_output=True, text=True, env=env).stdout.split()):
        if cls:
            return Window(display, wid)
        title = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, env=env).stdout
        if title.decode("utf-8", "replace").rstrip("\n") == name:
            return Window(display, wid)
    return None


def visible_windows(display):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True,
                         text=True, env=dict(os.environ, DISPLAY=display.name)).stdout.split()
    return [Window(display, wid) for wid in out]


class Image:
    """A decoded 8-bit RGB(A) PNG."""

    def __init__(self, width, height, rows, channels):
        self.width, self.height, self.rows, self.channels = width, height, rows, channels

    def pixel(self, x, y):
        c = self.channels
        row = self.rows[y]
        return tuple(row[x * c:x * c + 3])

    def crop(self, x, y, w, h):
        c = self.channels
        return Image(w, h, [r[x * c:(x + w) * c] for r in self.rows[y:y + h]], c)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, cc = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - cc
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else cc)) & 255
        rows.append(line)
        prev = line
    return Image(width, height, rows, channels)


def screenshot(display, path=None):
    path = path or tempfile.mktemp(suffix=".png")
    subprocess.run(["import", "-window", "root", "-depth", "8", "PNG24:" + path], check=True,
                   env=dict(os.environ, DISPLAY=display.name))
    try:
        return read_png(path)
    finally:
        if path.startswith(tempfile.gettempdir()):
            os.remove(path)


def quote_argument(argument):
    """One argument as Windows' command-line rules read it back (CommandLineToArgvW)."""
    if argument and not any(c in argument for c in ' \t"'):
        return argument
    out, backslashes = '"', 0
    for c in argument:
        if c == "\\":
            backslashes += 1
            continue
        out += "\\" * (backslashes * 2 + 1 if c == '"' else backslashes) + c
        backslashes = 0
    return out + "\\" * (backslashes * 2) + '"'


def exit_code_of(output, status):
    """The whole exit code the probe printed, checked against the low 8 bits Unix kept."""
    for line in output.decode("ascii", "replace").splitlines():
        if line.startswith("exit="):
            code = int(line[len("exit="):])
            assert code & 0xFF == status, (code, status)
            return code
    raise AssertionError("the probe printed no exit code (status %d)" % status)


class Installer:
    """The real setup program, started under Wine on a display. It runs under the probe, which
    reports its whole exit code: Wine hands Unix only the low 8 bits, so 1602 would read as 66."""

    def __init__(self, prefix, display, args=(), locale="zh", exe=SETUP_EXE):
        self.prefix, self.display = prefix, display
        self.image = os.path.basename(exe)
        self.output = tempfile.TemporaryFile()
        self.errors = tempfile.TemporaryFile()
        line = " ".join(quote_argument(a) for a in [windows_path(exe)] + list(args))
        env = dict(prefix.env(locale, display), QUOR_COMMAND_LINE=line)
        self.proc = subprocess.Popen(["wine", required_file("QUOR_PROBE_EXE"), "run"], env=env,
                                     stdout=self.output, stderr=self.errors)

    def wait_window(self, name=None, cls=None, timeout=60):
        try:
            return wait_for(lambda: find_window(self.display, name, cls), timeout,
                            what="window %s" % (name or cls))
        except TimeoutError_ as e:
            raise TimeoutError_("%s; %s" % (e, self.state())) from None

    def state(self):
        """What the installer is doing, for a failure's message: running or its exit code, the
        prefix's processes, the windows on the display and the start of its log."""
        parts = ["probe %s" % ("running" if self.running() else "ended with %s" % self.proc.returncode)]
        if not self.output.closed:
            self.output.seek(0)
            parts.append("probe output %r" % self.output.read()[-2000:])
        if not self.errors.closed:
            self.errors.seek(0)
            parts.append("Wine's messages %r" % self.errors.read()[-2000:])
        parts.append("installer processes %s" % self.prefix.processes_named(self.image))
        parts.append("the prefix's programs %s" % self.prefix.command_lines())
        parts.append("visible windows %s" % [w.id for w in visible_windows(self.display)])
        return "; ".join(parts)

    def wait_exit(self, timeout=120):
        """The exit code."""
        status = self.proc.wait(timeout)
        if self.output.closed:  # ended by kill()
            return status
        self.output.seek(0)
        return exit_code_of(self.output.read(), status)

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        """Ends the probe, whose job then ends the installer; waits until that is gone too."""
        if self.running():
            self.proc.kill()
            self.proc.wait()
        wait_for(lambda: not self.prefix.processes_named(self.image), 30, what="the installer to be gone")
        self.output.close()
        self.errors.close()


PROBE_EXE = os.environ.get("QUOR_PROBE_EXE")


def probe(prefix, what, window_class, display=None, locale="zh"):
    """Runs the probe program in the prefix; its answer as a list of words, or None. It runs with
    the display and locale of the program it asks about: Wine starts its desktop with the first
    program's settings."""
    result = prefix.run([PROBE_EXE, what, window_class], locale=locale, display=display, timeout=60)
    if result.returncode != 0:
        return None
    return result.stdout.decode().split()


def windows_path(unix_path):
    """The Windows path of a file outside the prefix: Wine's Z: drive is the root folder."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def run_exactly(prefix, command_line, display=None, locale="zh", timeout=120):
    """Runs a Windows command line exactly as written (the probe starts it), unlike `wine a b`,
    which quotes the arguments itself; the exit code."""
    return prefix.run([PROBE_EXE, "run"], locale=locale, display=display, timeout=timeout,
                      extra_env={"QUOR_COMMAND_LINE": command_line}).returncode


def pointer_at(display):
    """The pointer's screen position, as the X server has it."""
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=display.name)).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def move_pointer(display, x, y):
    """Moves the pointer to screen x, y and waits until the server has it there, so that a press
    that follows lands on that spot."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=dict(os.environ, DISPLAY=display.name))
    wait_for(lambda: pointer_at(display) == (x, y), 5, interval=0.01, what="the pointer at %d,%d" % (x, y))


def click_screen(display, x, y, button=1):
    move_pointer(display, x, y)
    subprocess.run(["xdotool", "click", str(button)], env=dict(os.environ, DISPLAY=display.name))


def key_screen(display, *keys):
    subprocess.run(["xdotool", "key"] + list(keys), env=dict(os.environ, DISPLAY=display.name))


def describe_link(prefix, windows_path):
    """{'target': ..., 'description': ...} of a shortcut file, or None when it cannot be read."""
    result = prefix.run([PROBE_EXE, "link", windows_path], locale="zh", timeout=60)
    if result.returncode != 0:
        return None
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    return dict(line.split("=", 1) for line in lines if "=" in line)
