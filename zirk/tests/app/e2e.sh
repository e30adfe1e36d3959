#!/usr/bin/env bash
# zirk end to end on a virtual X display with real input: three points made
# with the mouse, a polygon by its accelerator, a segment and a distance
# through the menus, a save through the real file dialog, quit; zirk-cli dump
# then shows what was made. Then a running zirk is killed with unsaved work,
# and the next start offers it back. Screenshots of a sketch window, a
# construction window and an open menu land in the output folder.
#
#   e2e.sh ZIRK ZIRK_CLI OUTDIR        (run under xvfb-run)
set -euo pipefail
zirk=$1
cli=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
# A display of our own: the real one, not the offscreen platform of the
# other tests.
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORMTHEME=
# The X keyboard library reads past a string end that strict checks flag;
# leaks are not looked for in a program that is killed on purpose.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:strict_string_checks=0"

openbox >/dev/null 2>&1 &
wm=$!
zpid=
cleanup() {
  [ -n "$zpid" ] && kill -9 "$zpid" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; import -window root "$out/failure.png" 2>/dev/null || true; exit 1; }

start_zirk() {
  "$zirk" "$@" >>"$out/zirk.log" 2>&1 &
  zpid=$!
}

# The id of the window whose name matches, waiting for it.
window() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

wait_gone() {
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Mouse input relative to the window's client area.
click() { # wid x y button [modifier]
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.15
  if [ -n "${5:-}" ]; then xdotool keydown "$5"; fi
  xdotool click "$4"
  if [ -n "${5:-}" ]; then xdotool keyup "$5"; fi
  sleep 0.25
}

keys() { xdotool key --delay 120 "$@"; sleep 0.4; }

sleep 0.5
start_zirk
wid=$(window "zirk: Untitled") || fail "no window"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 1

# Three points: a right click makes one; with Shift the selection grows.
click "$wid" 250 320 3
click "$wid" 520 320 3 shift
click "$wid" 385 520 3 shift
import -window root "$out/sketch-points.png"
# A polygon on the three selected points, by its accelerator.
keys alt+g
# A segment on the first two: select them with the mouse, then New > Segment
# through the menu's mnemonics.
click "$wid" 250 320 1
click "$wid" 520 320 1 shift
keys alt+n
import -window root "$out/menu-new.png"
keys s
# The distance between them: Measure > Distance (the new segment is what is
# selected now: take the two points again).
click "$wid" 250 320 1
click "$wid" 520 320 1 shift
keys alt+u d
click "$wid" 700 200 1
import -window root "$out/sketch-window.png"

# Save through the real file dialog.
target="$work/drawing"
keys ctrl+s
dialog=$(window "Save As") || fail "no save dialog"
sleep 0.5
xdotool type --delay 20 "$target"
keys Return
window "zirk: $target.zrk" >/dev/null || fail "the caption does not show the saved file"
keys ctrl+q
for _ in $(seq 1 100); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zpid" 2>/dev/null && fail "zirk did not quit"
wait "$zpid" || fail "zirk ended with an error"
zpid=

"$cli" dump "$target.zrk" > "$out/dump.txt" || fail "zirk-cli dump"
cat "$out/dump.txt"
[ "$(grep -c '"type":"Point","kind":4' "$out/dump.txt")" -eq 3 ] || fail "three free points"
grep -q '"type":"Polygon".*"parents":\[0,1,2\]' "$out/dump.txt" || fail "the polygon"
grep -q '"type":"Segment".*"parents":\[0,1\]' "$out/dump.txt" || fail "the segment"
grep -q '"type":"Measurement".*"parents":\[0,1\].*"value":270,' "$out/dump.txt" || fail "the distance"

# A construction window, for the look of it.
start_zirk "$target.zrk"
wid=$(window "zirk: $target.zrk") || fail "reopening"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 0.5
keys alt+f
keys Down Down Down Down Down Down Return   # Copy As Construction
cwid=$(window "zirk: Untitled") || fail "no construction window"
xdotool windowactivate --sync "$cwid" 2>/dev/null || true
sleep 0.8
click "$cwid" 250 320 1
click "$cwid" 520 320 1 shift
sleep 0.5
import -window root "$out/construction-window.png"
kill -9 "$zpid"; wait "$zpid" 2>/dev/null || true
zpid=

# Unsaved work survives a kill.
rm -rf "$HOME/.zirk-recovery"
start_zirk
wid=$(window "zirk: Untitled") || fail "no window for the kill"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 0.5
click "$wid" 300 300 3
click "$wid" 400 350 3 shift
kill -TERM "$zpid"
wait "$zpid" 2>/dev/null || true
zpid=
copies=$(find "$HOME/.zirk-recovery" -name '*.zrk' | wc -l)
[ "$copies" -eq 1 ] || fail "expected one recovery copy, found $copies"
old_copy=$(find "$HOME/.zirk-recovery" -name '*.zrk')
start_zirk
box=$(window "Recover Work") || fail "the recovery question"
sleep 0.3
import -window root "$out/recover-question.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
keys Return
wid=$(window "zirk: Untitled\*") || fail "the recovered document"
# Accepted: the old copy is gone; the work has a copy of this run's at once
# (a kill right now would lose nothing).
[ -e "$old_copy" ] && fail "the accepted copy is still there"
[ "$(find "$HOME/.zirk-recovery" -name '*.zrk' | wc -l)" -eq 1 ] || fail "the recovered work has no copy"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 0.5
import -window root "$out/recovered.png"
# Quit without saving: the copy goes too.
keys ctrl+q
box=$(window "Save?") || fail "no save question at quit"
xdotool windowactivate --sync "$box" 2>/dev/null || true
keys alt+n
for _ in $(seq 1 100); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zpid" 2>/dev/null && fail "zirk did not quit after the recovery"
wait "$zpid" || fail "zirk ended with an error after the recovery"
zpid=
left=$(find "$HOME/.zirk-recovery" -name '*.zrk' 2>/dev/null | wc -l)
[ "$left" -eq 0 ] || fail "$left recovery copies left after declining to save"
echo "e2e passed"
