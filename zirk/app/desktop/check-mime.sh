#!/bin/sh
# Compiles the file-type description into a private mime database and checks
# that both globs came out and that each compiled magic rule holds the first
# bytes of a real file of its kind.
set -eu
update=$1; xml=$2; out=$3; examples=$4
rm -rf "$out"; mkdir -p "$out/packages"
cp "$xml" "$out/packages/zirk.xml"
"$update" "$out" >/dev/null 2>&1
grep -qx '50:application/x-zirk-sketch:\*.zrk' "$out/globs2"
grep -qx '50:application/x-zirk-construction:\*.zrc' "$out/globs2"
magic=$(od -An -tx1 -v "$out/magic" | tr -d ' \n')
for f in "$examples/triangle.zrk" "$examples/sierpinski.zrc"; do
  head=$(od -An -tx1 -v -j4 -N16 "$f" | tr -d ' \n')
  case "$magic" in
    *"$head"*) ;;
    *) echo "no magic rule matches the start of $f ($head)"; exit 1 ;;
  esac
done
echo "mime database ok"
