#!/usr/bin/env python3
"""Checks of the Windows modules that scripts/windows-build cross-builds.

CTest runs these (see cmake/WindowsChecks.cmake); each exits 0 on success,
1 on failure and 77 when what it needs is not there (no cross build, no
wine), which CTest reports as skipped.

  static-machine DLL [LINUX_MODULE]   32-bit machine: exports (the same names as
                                      the Linux module), imports, slot order read
                                      from the vtables, callee cleanup per slot,
                                      no x87 arithmetic in the slots (SSE2), exports
                                      with the plain C convention
  static-overlay DLL NAME...          32-bit overlay plug-in: exports are NAMEs, imports
  wine-validate HOST DLL ARGS...      machine-host.exe validate under wine64
  wine-render HOST DLL LINUX_HOST SO  the same render on both sides, compared
  wine-command HOST DLL TEXT...       OnCommand under wine64 on Xvfb; every TEXT shown
  wine-overlays CHECK DIR             probe and display plug-ins under wine64 on Xvfb
  wine-program EXE                    a Windows check program under wine64 on Xvfb; exit 0 passes
  wine-path                           print the wine64 loader (for scripts)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
I686 = "i686-w64-mingw32-"

# DLLs every Windows installation carries; a module may import nothing else.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "comdlg32.dll", "ddraw.dll",
    "advapi32.dll", "shell32.dll", "ole32.dll", "ntdll.dll", "ucrtbase.dll",
}
SYSTEM_DLL_PREFIXES = ("api-ms-win-crt-",)

# The contract's slots: operation name and the number of 32-bit arguments
# after the object pointer, which the callee pops (ret 4 * n).
SLOTS = [
    ("Destroy", 1), ("Prepare", 0), ("OnTick", 0), ("SetParameter", 2), ("Process", 4),
    ("StopAll", 0), ("LoadState", 1), ("SaveState", 1), ("StateSize", 0), ("OnCommand", 0),
    ("ReservedA", 1), ("ReservedB", 1), ("ReservedC", 3), ("ReservedD", 1),
    ("DescribeParameter", 3), ("ReservedE", 3), ("TrackEvent", 5), ("ReservedF", 0),
]
CONTRACT_EXPORTS = {"GetInfo", "CreateMachine", "DeleteMachine"}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def ok(text):
    print("PASS " + text)


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def need_file(path, what):
    if not os.path.isfile(path):
        print(f"SKIP {what} {path} is not built (run scripts/windows-build)")
        sys.exit(SKIP)


def need_tool(name):
    if not shutil.which(name):
        print(f"SKIP {name} is not installed (MinGW-w64)")
        sys.exit(SKIP)


def finish():
    sys.exit(1 if failures else 0)


# ---- the PE file, read through binutils ----------------------------------------

def pe_exports(dll):
    text = run([I686 + "objdump", "-p", dll]).stdout
    names = []
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n(.*?)(?:\n\n|\Z)", text, re.S)
    if table:
        for line in table.group(1).splitlines():
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
            if m:
                names.append(m.group(1))
    return names


def pe_imports(dll, objdump=I686 + "objdump"):
    text = run([objdump, "-p", dll]).stdout
    return re.findall(r"DLL Name: (\S+)", text)


def check_imports(dll, objdump=I686 + "objdump"):
    imports = pe_imports(dll, objdump)
    foreign = [d for d in imports
               if d.lower() not in SYSTEM_DLLS and not d.lower().startswith(SYSTEM_DLL_PREFIXES)]
    if foreign:
        fail(f"imports: {os.path.basename(dll)} needs non-system DLLs: {', '.join(foreign)}")
    else:
        ok(f"imports: only system DLLs ({', '.join(imports)})")


class Image:
    """Sections, symbols and disassembly of a 32-bit PE file."""

    def __init__(self, path):
        self.path = path
        self.data = open(path, "rb").read()
        self.sections = []  # (vma, size, file offset)
        for line in run([I686 + "objdump", "-h", path]).stdout.splitlines():
            m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
            if m:
                self.sections.append((int(m.group(3), 16), int(m.group(2), 16), int(m.group(4), 16)))
        # address -> names, from the COFF symbol table (the DLL is not stripped)
        self.names = {}
        self.starts = []
        for line in run([I686 + "nm", "-C", path]).stdout.splitlines():
            m = re.match(r"([0-9a-f]+) (\S) (.*)$", line)
            if m:
                a = int(m.group(1), 16)
                self.names.setdefault(a, []).append(m.group(3))
                if m.group(2) in "tTwW":
                    self.starts.append(a)
        self.starts = sorted(set(self.starts))
        self.raw_names = {}
        for line in run([I686 + "nm", path]).stdout.splitlines():
            m = re.match(r"([0-9a-f]+) (\S) (.*)$", line)
            if m:
                self.raw_names.setdefault(m.group(3), int(m.group(1), 16))
        self._code = None

    def word(self, vma):
        for base, size, off in self.sections:
            if base <= vma < base + size:
                o = off + vma - base
                return int.from_bytes(self.data[o:o + 4], "little")
        return None

    def code(self):
        if self._code is None:
            self._code = {}
            out = run([I686 + "objdump", "-d", "--no-show-raw-insn", "-j", ".text", self.path]).stdout
            for line in out.splitlines():
                m = re.match(r"\s*([0-9a-f]+):\s+(\S.*)$", line)
                if m:
                    self._code[int(m.group(1), 16)] = m.group(2).strip()
            self._addresses = sorted(self._code)
        return self._code

    def function_end(self, start):
        import bisect
        i = bisect.bisect_right(self.starts, start)
        return self.starts[i] if i < len(self.starts) else start + 0x10000

    def instructions(self, start):
        import bisect
        code = self.code()
        end = self.function_end(start)
        i = bisect.bisect_left(self._addresses, start)
        while i < len(self._addresses) and self._addresses[i] < end:
            yield code[self._addresses[i]]
            i += 1

    def returns(self, start, depth=0):
        """The stack bytes each return of the function at `start` pops (0 for a plain ret)."""
        import bisect
        code = self.code()
        end = self.function_end(start)
        i = bisect.bisect_left(self._addresses, start)
        pops, jumps = set(), []
        while i < len(self._addresses) and self._addresses[i] < end:
            ins = code[self._addresses[i]]
            m = re.match(r"ret[lw]?\s*(?:\$0x([0-9a-f]+))?", ins)
            if m and ins.startswith("ret"):
                pops.add(int(m.group(1), 16) if m.group(1) else 0)
            j = re.match(r"jmp\s+([0-9a-f]+)\b", ins)
            if j:
                target = int(j.group(1), 16)
                if not (start <= target < end):
                    jumps.append(target)
            i += 1
        # A tail call returns through its target.
        if depth < 2:
            for t in jumps:
                if t in self.names:
                    pops |= self.returns(t, depth + 1)
        return pops


def check_exports(dll, linux_module):
    names = set(pe_exports(dll))
    if linux_module and os.path.isfile(linux_module):
        text = run(["nm", "-D", "--defined-only", linux_module]).stdout
        expected = {l.split()[-1] for l in text.splitlines() if l.split()} & CONTRACT_EXPORTS
        what = "the Linux module's"
    else:
        expected = names & CONTRACT_EXPORTS if {"GetInfo", "CreateMachine"} <= names else {"GetInfo", "CreateMachine"}
        what = "the contract's"
    if names == expected:
        ok(f"exports: exactly {what} names, undecorated: {', '.join(sorted(names))}")
    else:
        fail(f"exports: {sorted(names)} instead of {what} {sorted(expected)}")


def check_slots(dll):
    img = Image(dll)
    if not img.names:
        fail("slots: the DLL has no symbol table to read the vtables from")
        return
    machines = 0
    for name, vtable in sorted(img.raw_names.items()):
        if not name.startswith("__ZTV"):
            continue
        # Itanium layout: offset to top, type info, then the slots.
        first = img.word(vtable + 8)
        if first is None or not any(n.endswith("::Destroy(int)") for n in img.names.get(first, [])):
            continue
        machines += 1
        cls = next((n[len("vtable for "):] for n in img.names.get(vtable, []) if n.startswith("vtable for ")), name)
        problems = []
        for index, (operation, args) in enumerate(SLOTS):
            target = img.word(vtable + 8 + 4 * index)
            names = img.names.get(target, [])
            if not any(re.search(r"::" + operation + r"\(", n) for n in names):
                problems.append(f"slot {index} is {names or hex(target or 0)}, not {operation}")
                continue
            pops = img.returns(target)
            if pops != {4 * args}:
                problems.append(f"slot {index} {operation} returns popping {sorted(pops)} bytes, not {4 * args}")
            x87 = [ins for ins in img.instructions(target) if X87_ARITHMETIC.match(ins)]
            if x87:
                problems.append(f"slot {index} {operation} computes on the x87 unit ({x87[0]}), not SSE2")
        if problems:
            fail(f"slots of {cls}: " + "; ".join(problems))
        else:
            ok(f"slots of {cls}: the 18 operations in contract order, each popping its arguments "
               f"(object pointer in ECX)")
    if machines == 0:
        fail("slots: no machine vtable found")
    check_caller_pops(img, CONTRACT_EXPORTS)


def check_caller_pops(img, names):
    """The exported functions use the plain C convention: the caller pops."""
    found, callee_pops = [], []
    for name in sorted(names):
        address = img.raw_names.get("_" + name)
        if address is None:
            continue
        found.append(name)
        if img.returns(address) != {0}:
            callee_pops.append(name)
    if callee_pops or not found:
        fail(f"exports: {', '.join(callee_pops) or 'none found'} pop their own arguments; "
             "hosts call them as plain C functions")
    else:
        ok(f"exports: {', '.join(found)} use the plain C calling convention (the caller pops)")


X87_ARITHMETIC = re.compile(r"f(add|sub|subr|mul|div|divr|sqrt|sin|cos|prem|scale)[lsp]?\b")


# ---- wine ------------------------------------------------------------------------

def wine_path():
    for candidate in ("wine64", "/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"):
        found = shutil.which(candidate) or (candidate if os.access(candidate, os.X_OK) else None)
        if found:
            return found
    return None


def wine_env(program, display):
    env = dict(os.environ)
    root = os.path.dirname(os.path.dirname(os.path.abspath(program)))
    prefix = env.get("WINEPREFIX") or os.path.join(root, "wine-prefix")
    if display:
        # Programs with windows get a prefix (and so a wine server) of their
        # own, which ends with their X server: a server left over from an
        # earlier display would swallow their windows.
        base, prefix = prefix, prefix + "-display"
        if not os.path.isdir(prefix) and os.path.isfile(os.path.join(base, "system.reg")):
            shutil.copytree(base, prefix, symlinks=True)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    return env


def wine_run(program, args, display=False, timeout=600):
    wine = wine_path()
    if not wine:
        print("SKIP wine64 is not installed")
        sys.exit(SKIP)
    need_file(program, "the Windows program")
    cmd = [wine, program] + args
    env = wine_env(program, display)
    if display:
        if not shutil.which("xvfb-run"):
            print("SKIP xvfb-run is not installed")
            sys.exit(SKIP)
        server = shutil.which("wineserver") or os.path.join(os.path.dirname(wine), "wineserver")
        env["VELK_WINESERVER"] = server
        script = '"$0" "$@"; rc=$?; "$VELK_WINESERVER" -k 2>/dev/null; exit $rc'
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script] + cmd
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env, timeout=timeout)


def wine_validate(host, dll, args):
    need_file(dll, "the Windows module")
    r = wine_run(host, ["validate", dll] + args)
    sys.stdout.write(r.stdout)
    if r.returncode != 0 or "FAIL" in r.stdout or "PASSED" not in r.stdout:
        sys.stdout.write(r.stderr[-2000:])
        fail(f"validate under wine64 exited {r.returncode}")
    finish()


def wine_render(host, dll, linux_host, linux_module):
    need_file(dll, "the Windows module")
    with tempfile.TemporaryDirectory() as tmp:
        win_raw, linux_raw = os.path.join(tmp, "win.raw"), os.path.join(tmp, "linux.raw")
        r = wine_run(host, ["render", dll, win_raw])
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            fail("render under wine64 failed")
            finish()
        l = run([linux_host, "render", linux_module, linux_raw])
        if l.returncode != 0:
            print(l.stdout)
            fail("render on Linux failed")
            finish()
        c = run([linux_host, "compare", win_raw, linux_raw])
        sys.stdout.write(c.stdout)
        if c.returncode != 0:
            fail("the Windows render differs from the Linux render")
    finish()


def wine_command(host, dll, texts):
    need_file(dll, "the Windows module")
    r = wine_run(host, ["command", dll], display=True)
    sys.stdout.write(r.stdout)
    for t in texts:
        if t.encode().decode("unicode_escape") not in r.stdout:
            fail(f"OnCommand under wine64 did not show {t!r}")
    if r.returncode != 0:
        sys.stdout.write(r.stderr[-2000:])
        fail(f"command exited {r.returncode}")
    finish()


SETUP_FAILURES = [
    "Failed to initialize DirectDraw",
    "Failed to set the Cooperation level on DirectDraw",
    "Failed to create the primary surface",
    "A DirectX function failed",
    "The hardware does not support overlays",
]
FORMAT_NAMES = ["RGB 32 bits depth", "RGB 16 bits depth 5-5-5", "RGB 16 bits depth 5-6-5",
                "Generic YUV: UYVY", "Generic YUV: YUY2"]
TICK_FAILURES = ["Drawing the image to the overlays surface failed",
                 "Converting the image from RGB to YUV failed",
                 "Displaying the overlay on screen failed"]


def report_pattern():
    """The probe's report as overlay-check prints it (line breaks shown as \\n, \\r)."""
    return (re.escape("The following color modes are supported by your video card: ") +
            "".join(re.escape("\\n\\r " + n + ": ") + "(Yes|No)" for n in FORMAT_NAMES))


def overlay_run(check, plugin, args):
    r = wine_run(check, [os.path.abspath(x) if x.endswith(".dll") else x for x in [args[0], plugin] + args[1:]],
                 display=True, timeout=120)
    out = r.stdout
    print(f"--- overlay-check {args[0]} {os.path.basename(plugin)} {' '.join(args[1:])}")
    sys.stdout.write(out)
    if r.returncode != 0:
        sys.stdout.write(r.stderr[-2000:])
        fail(f"overlay-check exited {r.returncode}")
    return out


def boxes(out):
    return re.findall(r"^box \[(.*?)\] (.*)$", out, re.M)


def left_behind(out):
    late = re.search(r"ticks after Finalize (\d+)", out)
    gdi = re.search(r"GDI objects before (\d+), after unloading (\d+)", out)
    if not late or late.group(1) != "0":
        fail("a timer kept ticking after the plug-in finished")
    if not gdi or int(gdi.group(2)) > int(gdi.group(1)):
        fail("GDI objects were left behind")


def wine_overlays(check, directory):
    probe = os.path.join(directory, "overlay_probe.dll")
    display = os.path.join(directory, "overlay_display.dll")
    need_file(probe, "the probe plug-in")
    need_file(display, "the display plug-in")

    # The probe: either the report of the five formats or one set-up failure.
    out = overlay_run(check, probe, ["probe", "64", "48"])
    found = boxes(out)
    accepted = []
    if "Initialize returned 0" in out:
        report = [b for b in found if b[0] == "Dynamic Mode report"]
        expected = report_pattern()
        m = re.fullmatch(expected, report[0][1]) if len(report) == 1 else None
        if not m:
            fail("the probe returned 0 without exactly one report in the specified form")
        else:
            accepted = [i for i in range(5) if m.group(i + 1) == "Yes"]
            ok("probe: the display offers " + (", ".join(FORMAT_NAMES[i] for i in accepted) or "no overlay format"))
    elif "Initialize returned 1" in out:
        if len(found) == 1 and found[0][0] == "Dynamic Mode error" and found[0][1] in SETUP_FAILURES:
            ok(f"probe: no overlays here, reported as specified: {found[0][1]}")
        else:
            fail("the probe failed without exactly one specified error box")
    else:
        fail("the probe did not return")
    left_behind(out)

    # The display: with every format tried, then with each format the probe
    # saw accepted; a few ticks when an overlay can be created.
    runs = [("-1", None)] + [(str(i), i) for i in accepted]
    for fmt, entry in runs:
        out = overlay_run(check, display, ["display", fmt, "400"])
        found = boxes(out)
        ticks = re.search(r"^ticks (\d+)", out, re.M)
        if "Initialize returned 0" in out:
            tick_errors = [b for b in found if b[1] in TICK_FAILURES]
            if found and not tick_errors:
                fail(f"display (format {fmt}): unexpected message boxes {found}")
            elif tick_errors:
                ok(f"display (format {fmt}): a tick failed and stopped the timer, reported as specified: "
                   f"{tick_errors[0][1]}")
            elif not ticks or int(ticks.group(1)) < 2:
                fail(f"display (format {fmt}): the timer did not tick")
            else:
                ok(f"display (format {fmt}): {ticks.group(1)} ticks drawn and shown without a failure")
        elif "Initialize returned 1" in out:
            allowed = SETUP_FAILURES + ["None of the tested pixel formats was accepted"]
            if entry is not None:
                fail(f"display (format {fmt}): the probe saw this format accepted, the display could not use it")
            elif len(found) == 1 and found[0][0] == "Dynamic Mode error" and found[0][1] in allowed:
                ok(f"display (format {fmt}): no overlay can be created, reported as specified: {found[0][1]}")
            else:
                fail(f"display (format {fmt}): failed without exactly one specified error box")
        else:
            fail(f"display (format {fmt}): Initialize did not return")
        left_behind(out)
    finish()


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    command, args = argv[1], argv[2:]
    if command == "wine-path":
        w = wine_path()
        if w:
            print(w)
        return 0 if w else 1
    if command == "static-machine":
        need_tool(I686 + "objdump")
        need_file(args[0], "the 32-bit module")
        check_exports(args[0], args[1] if len(args) > 1 else None)
        check_imports(args[0])
        check_slots(args[0])
        finish()
    if command == "static-overlay":
        need_tool(I686 + "objdump")
        need_file(args[0], "the 32-bit plug-in")
        names = set(pe_exports(args[0]))
        if names == set(args[1:]):
            ok(f"exports: exactly {', '.join(sorted(names))}, undecorated")
        else:
            fail(f"exports: {sorted(names)} instead of {sorted(args[1:])}")
        check_caller_pops(Image(args[0]), args[1:])
        check_imports(args[0])
        finish()
    if command == "wine-validate":
        wine_validate(args[0], args[1], args[2:])
    if command == "wine-render":
        wine_render(*args[:4])
    if command == "wine-command":
        wine_command(args[0], args[1], args[2:])
    if command == "wine-overlays":
        wine_overlays(args[0], args[1])
    if command == "wine-program":
        r = wine_run(args[0], args[1:], display=True)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            sys.stdout.write(r.stderr[-2000:])
            fail(f"{os.path.basename(args[0])} exited {r.returncode} under wine64")
        finish()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
