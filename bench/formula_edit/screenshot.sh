#!/usr/bin/env bash
# Types a fraction, a root and a 2 x 3 matrix into the formula editor demo
# with real key presses under a virtual display, and takes screenshots.
# Usage: screenshot.sh BUILD_DIR OUT_DIR   (needs xvfb-run, xdotool, import)
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
mkdir -p "$out"
demo="$build/benchmarks/formula_edit_demo"
exec xvfb-run -a -s "-screen 0 1024x600x24" bash -s "$demo" "$out" <<'INNER'
set -euo pipefail
demo=$1 out=$2
openbox >/dev/null 2>&1 &
sleep 1
"$demo" >"$out/formulas.txt" 2>"$out/demo.log" &
pid=$!
sleep 2
win=$(xdotool search --sync --name "formula editor" | head -1)
xdotool windowactivate --sync "$win" || true
k() { xdotool key --delay 60 "$@"; sleep 0.15; }
t() { xdotool type --delay 60 "$1"; sleep 0.15; }
t x; k ctrl+slash; t y; k Right          # {x}/{y}
t +; k ctrl+2; t 2; k Right              # square root of 2
t +; k ctrl+3; sleep 0.8                 # the matrix dialog
k Tab; k ctrl+a; t 2; k Tab; k space; k Return; sleep 0.5
t a; k Down; k Delete; t b; k Down; k Delete; t c   # first column
k Right; k Delete; t f; k Up; k Delete; t e        # second column, bottom up
sleep 0.1
import -window root "$out/editing.png"
k Home; k Right; k shift+Right; k shift+Right   # grows over the fraction
sleep 0.1
import -window root "$out/selection.png"
k End; k ctrl+bracketleft; t v; k Right  # an overscript
k ctrl+asciicircum; t p                  # a left superscript
k ctrl+underscore; t q                   # a left subscript
sleep 0.1
import -window root "$out/scripts.png"
kill $pid

# The calculate editor over a sketch with two measurements: point at the
# first one, click it, write "*2" and press Return.
"$(dirname "$demo")/calculate_editor_demo" >"$out/calculation.txt" 2>>"$out/demo.log" &
pid=$!
sleep 2
sketch=$(xdotool search --sync --name "^sketch$" | head -1)
xdotool mousemove --window "$sketch" 200 82; sleep 0.3
xdotool mousemove --window "$sketch" 202 80; sleep 0.5
import -window root "$out/calculate-pointing.png"
xdotool click 1; sleep 0.5
t "*2"
sleep 0.1
import -window root "$out/calculate-editor.png"
k Return; sleep 1
kill $pid || true
INNER
