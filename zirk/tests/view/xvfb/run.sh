#!/usr/bin/env bash
# Real input on a virtual X display for what the offscreen platform cannot
# show honestly: modifier state from real key presses, a drag that leaves the
# window, double-click timing. Takes screenshots of the view on the way.
# Usage: run.sh PROBE OUTDIR [SKETCH [CONSTRUCTION]]
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: the tests on a virtual X display are skipped"
    exit 77
fi
if [ -z "${ZIRK_INSIDE_XVFB:-}" ]; then
    ZIRK_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

probe=$1
out=$2
sketch=${3:-}
construction=${4:-}
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb
# The X libraries keep caches for the life of the process, and the keyboard
# library reads strings past their end in a way only strict checks mind.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:strict_string_checks=0"
failures=0

start_probe() { # log file, probe arguments...
    local log=$1
    shift
    "$probe" "$@" >"$log" 2>"$log.err" &
    probe_pid=$!
    for _ in $(seq 400); do
        grep -q '^ready' "$log" && break
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.05
    done
    if ! grep -q '^ready' "$log" ||
        ! timeout 20 xdotool search --sync --onlyvisible --name zirk-probe >/dev/null; then
        echo "FAIL the probe did not show its window:"
        cat "$log.err"
        exit 1
    fi
    sleep 0.5
}

stop_probe() {
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
}

expect() { # log, description, line kind, pattern the last line of that kind must match
    # The probe may be slow on a busy machine: look again for a few seconds.
    local log=$1 what=$2 kind=$3 pattern=$4
    local last=""
    for _ in $(seq 50); do
        # Only what was written since the action began (see `mark`).
        last=$(tail -n "+$((mark + 1))" "$log" | grep "^$kind" | tail -n 1)
        if printf '%s\n' "$last" | grep -Eq "$pattern"; then
            echo "ok   $what"
            return
        fi
        sleep 0.1
    done
    echo "FAIL $what: expected /$pattern/, last line: $last"
    failures=$((failures + 1))
}

settle() { sleep 0.4; }

# Remembers how much of a log was written before the next action.
mark=0
mark() { mark=$(wc -l <"$1"); }

# --- The sample sketch ------------------------------------------------------
log=$out/probe.log
start_probe "$log"
import -window root "$out/view.png"

# Shift held on the keyboard while the mouse moves and clicks.
mark "$log"
xdotool mousemove 100 100 click 1
settle
expect "$log" "a click selects the point under it" changed '^changed A \|'
mark "$log"
xdotool keydown shift
xdotool mousemove 300 101 mousemove 300 100
settle
expect "$log" "the status text sees the held Shift key" status '^status Also select Point B$'
mark "$log"
xdotool click 1
xdotool keyup shift
settle
expect "$log" "Shift-click adds to the selection" changed '^changed A,B \|'
import -window root "$out/view-selected.png"

# The rubber band while it is dragged.
xdotool mousemove 380 60 mousedown 1
settle
mark "$log"
xdotool mousemove 450 120 mousemove 520 190
settle
import -window root "$out/rubber-band.png"
xdotool mouseup 1
settle
expect "$log" "a rubber band around nothing selects nothing" changed '^changed  \|'

# A drag that leaves the window still ends in the view.
xdotool mousemove 400 300 click 1
mark "$log"
xdotool mousemove 200 250 mousedown 1
xdotool mousemove 250 300 mousemove 500 420 mousemove 700 560
settle
xdotool mouseup 1
settle
expect "$log" "the release outside the window ends the drag" state '^state 0$'
expect "$log" "the point follows the mouse beyond the window" changed 'C=\(700\.0,560\.0\)'

# Double-click timing: two quick clicks open the calculation, two slow ones do not.
xdotool mousemove 450 400 click --repeat 2 --delay 80 1
for _ in $(seq 50); do
    grep -q '^calculate' "$log" && break
    sleep 0.1
done
count=$(grep -c '^calculate' "$log")
[ "$count" = 1 ] && echo "ok   a quick double-click on a measurement" ||
    { echo "FAIL a quick double-click on a measurement: $count"; failures=$((failures + 1)); }
xdotool mousemove 450 400 click 1
sleep 1
xdotool click 1
settle
count=$(grep -c '^calculate' "$log")
[ "$count" = 1 ] && echo "ok   two slow clicks are no double-click" ||
    { echo "FAIL two slow clicks are no double-click: $count"; failures=$((failures + 1)); }
stop_probe

# --- A sketch from a file, fitted into the view ----------------------------
if [ -n "$sketch" ]; then
    start_probe "$out/file.log" "$sketch"
    sleep 1.2 # the fitting animation
    import -window root "$out/sketch.png"
    stop_probe
fi

if [ -n "$construction" ]; then
    start_probe "$out/construction.log" "$construction"
    sleep 1.2
    mark "$out/construction.log"
    xdotool mousemove 700 12 click 1 # the first row of the list
    settle
    expect "$out/construction.log" "a click on the list selects its row" changed '^changed A \|'
    import -window root "$out/construction.png"
    stop_probe
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
