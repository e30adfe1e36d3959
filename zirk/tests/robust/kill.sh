#!/usr/bin/env bash
# zirk killed at any moment: a real zirk (and zirk-cli play -o) is killed with
# SIGKILL at seeded random moments while it saves a document, writes its
# recovery copies and writes the preferences. After every kill each file is
# the old or a new complete version, no temporary file is left once the next
# zirk has started, and that start offers the last copy of unsaved work.
#
#   kill.sh ZIRK ZIRK_CLI EXAMPLES SEED ROUNDS     (run under xvfb-run)
set -euo pipefail
zirk=$1
cli=$2
examples=$3
seed=${ZIRK_KILL_SEED:-$4}
rounds=${ZIRK_KILL_ROUNDS:-$5}
RANDOM=$seed
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORMTHEME=
# Killed on purpose: no leak report; the X keyboard library reads past a
# string end that strict checks flag.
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

phase=
fail() { echo "FAIL (seed $seed, $phase): $*" >&2; exit 1; }

# A random number of milliseconds in [0, $1) as seconds for sleep.
pause() { printf '0.%03d' $(( (RANDOM * 32768 + RANDOM) % $1 )); }

window() {
  local id
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

start_zirk() {
  "$zirk" "$@" >>"$work/zirk.log" 2>&1 &
  zpid=$!
}

kill_zirk() {
  kill -9 "$zpid" 2>/dev/null || true
  wait "$zpid" 2>/dev/null || true
  zpid=
}

# A right click on the drawing makes a point; with Shift the selection keeps
# the earlier ones.
add_point() { # wid
  xdotool mousemove --window "$1" $((150 + RANDOM % 500)) $((200 + RANDOM % 400))
  sleep 0.1
  xdotool click 3
  sleep 0.2
}

points() { "$cli" dump "$1" | grep -c '"type":"Point"' || true; }

# Every file in a folder is one of the names given (patterns), nothing else.
only() { # folder pattern...
  local dir=$1 f ok p; shift
  while IFS= read -r f; do
    ok=
    for p in "$@"; do [[ "$(basename "$f")" == $p ]] && ok=1; done
    [ -n "$ok" ] || fail "left behind: $f"
  done < <(find "$dir" -type f 2>/dev/null)
}

# The file is byte for byte the old one, or reads completely. How often each
# was seen is told at the end, to show where the kills landed.
declare -A seen
old_or_complete() { # file old
  if cmp -s "$1" "$2"; then seen[$phase old]=$(( ${seen[$phase old]:-0} + 1 )); return 0; fi
  "$cli" dump "$1" >/dev/null 2>&1 || fail "$1 is neither the old version nor a complete new one"
  seen[$phase new]=$(( ${seen[$phase new]:-0} + 1 ))
}

# --- Saving a document ---------------------------------------------------
phase=save
docs="$work/docs"
mkdir -p "$docs"
doc="$docs/drawing.zrk"
cp "$examples/triangle.zrk" "$doc"
for round in $(seq 1 "$rounds"); do
  cp "$doc" "$work/old.zrk"
  start_zirk "$doc"
  wid=$(window "zirk: $doc") || fail "no window"
  for _ in $(seq 0 $((RANDOM % 3))); do add_point "$wid"; done
  xdotool key ctrl+s
  sleep "$(pause 600)"
  kill_zirk
  old_or_complete "$doc" "$work/old.zrk"
  only "$docs" drawing.zrk
done

# --- Recovery copies -------------------------------------------------------
# SIGTERM makes zirk write its copies at once; the kill lands while it does.
phase=autosave
rm -rf "$HOME/.zirk-recovery"
last=0   # points in the newest copy known to be complete
for round in $(seq 1 "$rounds"); do
  start_zirk
  if [ "$last" -gt 0 ]; then
    box=$(window "Recover Work") || fail "the last copy ($last points) is not offered"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wid=$(window "zirk: Untitled\*") || fail "the copy did not open"
  else
    wid=$(window "zirk: Untitled") || fail "no window"
  fi
  only "$HOME/.zirk-recovery" lock '*.zrk' '*.name'
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  add_point "$wid"
  kill -TERM "$zpid"
  sleep "$(pause 400)"
  kill_zirk
  # Every copy on disk reads completely; the newest work is among them.
  best=0
  while IFS= read -r copy; do
    n=$(points "$copy")
    "$cli" dump "$copy" >/dev/null 2>&1 || fail "a damaged copy: $copy"
    [ "$n" -gt "$best" ] && best=$n
  done < <(find "$HOME/.zirk-recovery" -name '*.zrk' 2>/dev/null)
  [ "$best" -ge "$last" ] || fail "the copy with $last points is gone (best left: $best)"
  if [ "$best" -gt "$last" ]; then seen[$phase new]=$(( ${seen[$phase new]:-0} + 1 ))
  else seen[$phase old]=$(( ${seen[$phase old]:-0} + 1 )); fi
  last=$best
done
# The next start cleans up what the killed ones left.
start_zirk
if [ "$last" -gt 0 ]; then
  box=$(window "Recover Work") || fail "the last copy is not offered"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  window "zirk: Untitled\*" >/dev/null || fail "the copy did not open"
else
  window "zirk: Untitled" >/dev/null || fail "no window"
fi
kill_zirk
only "$HOME/.zirk-recovery" lock '*.zrk' '*.name'

# --- Preferences -----------------------------------------------------------
# Start-up installs missing defaults and mends a recent-list size that does
# not parse: each is a write of the whole file.
phase=preferences
header='# Zirk configuration file--automatically generated in random order :)'
for round in $(seq 1 "$rounds"); do
  printf '%s\nMarker = round %s\nRecentListSize = many\n' "$header" "$round" >"$HOME/.zirk"
  cp "$HOME/.zirk" "$work/old.zirk"
  start_zirk
  sleep "$(pause 999)"; sleep "$(pause 500)"
  kill_zirk
  if cmp -s "$HOME/.zirk" "$work/old.zirk"; then
    seen[$phase old]=$(( ${seen[$phase old]:-0} + 1 ))
  else
    seen[$phase new]=$(( ${seen[$phase new]:-0} + 1 ))
    [ "$(head -1 "$HOME/.zirk")" = "$header" ] || fail "the preferences lost their first line"
    [ -z "$(tail -c1 "$HOME/.zirk")" ] || fail "the preferences end in the middle of a line"
    tail -n +2 "$HOME/.zirk" | grep -qv '^[^=]* = ' && fail "a broken line in the preferences"
    grep -qx "Marker = round $round" "$HOME/.zirk" || fail "the preferences lost an entry"
  fi
  while IFS= read -r f; do
    [ "$(basename "$f")" = .zirk ] || fail "left behind: $f"
  done < <(find "$HOME" -maxdepth 1 -type f)
done

# --- zirk-cli play -o --------------------------------------------------------
phase=play
out="$docs/played.zrk"
for round in $(seq 1 "$rounds"); do
  cp "$doc" "$out"
  cp "$out" "$work/old.zrk"
  "$cli" play "$examples/sierpinski.zrc" "$examples/triangle.zrk" --select 0,1,2 \
         --depth $((3 + RANDOM % 4)) --seed "$round" -o "$out" >/dev/null 2>&1 &
  zpid=$!
  sleep "$(pause 999)"
  kill_zirk
  old_or_complete "$out" "$work/old.zrk"
  only "$docs" drawing.zrk played.zrk
done
for k in "${!seen[@]}"; do echo "$k: ${seen[$k]}"; done | sort
echo "kill loop passed: $rounds rounds each, seed $seed"
