#!/usr/bin/env bash
# The inspect tool cuts a drawing with a cutter from drivers.pkg into a file, and refuses an
# unknown cutter or an unreadable drawing with a JSON line and a non-zero exit.
set -euo pipefail
tool=$1; src=$2
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
# A job cut without --port goes to a temporary file that the tool keeps: here it stays in $out.
export TMPDIR="$out"
svg="$src/tests/fixtures/eps/cairo/shapes.svg"
line=$("$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/job.plt" --copies 2 --tiles 2x1 "$svg")
echo "$line"
echo "$line" | grep -q '"result": "ok"'
bytes=$(echo "$line" | sed -n 's/.*"bytes": \([0-9]*\).*/\1/p')
test "$bytes" -gt 0
test "$(stat -c %s "$out/job.plt")" -eq "$bytes"
head -c 3 "$out/job.plt" | grep -q '^IN;'
# Two copies of two tiles: more cuts than one copy of one tile.
one=$("$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/one.plt" "$svg")
# Each colour layer with its length and its shapes: the layers of one copy without a knife offset
# cut what the job cuts, and every layer of the colour list is there.
plain=$("$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/layers.plt" --set KnifeCompValue=0 "$svg")
echo "$plain" | python3 -c '
import json, sys
r = json.loads(sys.stdin.read())
assert sorted(r["layers"]) == sorted(r["colour_list"]), r
total = sum(l["mm"] for l in r["layers"].values())
assert abs(total - r["cut_mm"]) <= 0.005 * r["cut_mm"], (total, r["cut_mm"])
assert all(len(l["shapes"]) >= 1 and all(w >= 0 and h >= 0 for w, h in l["shapes"]) for l in r["layers"].values())
'

cuts() { echo "$1" | sed -n 's/.*"cuts": \([0-9]*\).*/\1/p'; }
test "$(cuts "$line")" -gt "$(cuts "$one")"
# --set stores a key before the cut: merged tool-down points send fewer "PD" prefixes.
"$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/plain.plt" --set OptimizeData=0 "$svg" >/dev/null
"$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/merged.plt" --set OptimizeData=1 "$svg" >/dev/null
test "$(grep -o PD "$out/merged.plt" | wc -l)" -lt "$(grep -o PD "$out/plain.plt" | wc -l)"
grep -q 'PD[0-9]*,[0-9]*,[0-9]*,[0-9]*' "$out/merged.plt"
! grep -q 'PD[0-9]*,[0-9]*,[0-9]*,[0-9]*' "$out/plain.plt"
! "$tool" --cut Generic "HP-GL cutter 600 mm" --set OptimizeData "$svg" 2>/dev/null
# The knife's own faults: no cut that goes nowhere, no turn back that the drawing cut without a
# knife offset does not have; both counts are on the line.
line=$("$tool" --cut Generic "HP-GL cutter 600 mm" --port "file:$out/p3.plt" --against-knife-offset 0 \
       "$src/tests/fixtures/eps/cairo/art-nouveau-P3.eps")
echo "$line"
echo "$line" | grep -q '"zero_cuts": 0,'
echo "$line" | grep -q '"new_reversals": 0,'
echo "$line" | grep -q '"reversals_against": [0-9]'
! "$tool" --cut Generic "HP-GL cutter 600 mm" --against-knife-offset much "$svg" 2>/dev/null
# Refusals: a JSON line with a message, exit 1.
set +e
bad=$("$tool" --cut Nobody "No model" "$svg"); rc=$?
set -e
test $rc -eq 1
echo "$bad" | grep -q '"message": "no cutter'
set +e
bad=$("$tool" --cut Generic "HP-GL cutter 600 mm" "$out/missing.svg"); rc=$?
set -e
test $rc -eq 1
echo "$bad" | grep -q '"result": "error"'
# Cut options without --cut are a usage error.
! "$tool" --copies 2 "$svg" 2>/dev/null
