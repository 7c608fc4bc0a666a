#!/usr/bin/env bash
# The inspect tool reads a cut back against the drawing's outlines: for a drawing the job cuts
# whole it prints no uncut piece, with one tile and with tiles, "Rotate90" set and clear; with the
# perfect cut it counts every lead-in and none that lies inside a shape, rises into a top node, runs
# in, through or against another shape of the job, is not cut whole, or reaches below the origin.
set -euo pipefail
tool=$1
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
export TMPDIR="$out"
# A letter O (a compound path filled even-odd), a pane with eight small triangular holes whose
# corners lie on the lines of the pane's sides (a lead-in running back along a side meets them
# only at a corner, and passes the filled bar on the way), a circle and a square.
svg="$out/shapes.svg"
cat > "$svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="60mm" viewBox="0 0 200 60">
  <path fill-rule="evenodd" fill="#000" d="M 35,30 A 15,15 0 1 0 5,30 A 15,15 0 1 0 35,30 Z M 28,30 A 8,8 0 1 0 12,30 A 8,8 0 1 0 28,30 Z"/>
  <path fill-rule="evenodd" fill="#c00" d="M 45,5 L 67,5 L 67,27 L 45,27 Z M 51,11 L 61,11 L 61,21 L 51,21 Z M 50,11 L 48,10 L 48,12 Z M 51,10 L 50,8 L 52,8 Z M 62,11 L 64,10 L 64,12 Z M 61,10 L 60,8 L 62,8 Z M 62,21 L 64,20 L 64,22 Z M 61,22 L 60,24 L 62,24 Z M 50,21 L 48,20 L 48,22 Z M 51,22 L 50,24 L 52,24 Z"/>
  <path fill="#00c" d="M 135,30 C 135,38.3 128.3,45 120,45 C 111.7,45 105,38.3 105,30 C 105,21.7 111.7,15 120,15 C 128.3,15 135,21.7 135,30 Z"/>
  <path fill="#000" d="M 150,10 L 190,10 L 190,50 L 150,50 Z"/>
</svg>
EOF
field() { echo "$1" | sed -n "s/.*\"$2\": \([^,}]*\).*/\1/p"; }
cut() { "$tool" --cut Generic "HP-GL cutter 600 mm" --set KnifeCompValue=0 --check-outlines "$@" "$svg" 2>/dev/null; }

for rotate in 0 1; do
  for tiles in "" "--tiles 2x2"; do
    # shellcheck disable=SC2086
    line=$(cut --set Rotate90=$rotate $tiles)
    echo "$line"
    echo "$line" | grep -q '"result": "ok"'
    test "$(field "$line" outline_points)" -gt 1000
    echo "$line" | grep -q '"uncut_points": 0, "uncut_pieces": 0, "widest_uncut_mm": 0, "first_uncut_mm": \[0, 0\]'
    # Without the perfect cut there is no lead-in to count.
    echo "$line" | grep -q '"lead_ins": 0, "lead_ins_inside": 0, "lead_ins_into_top": 0, "lead_ins_in_other_shapes": 0'
    # shellcheck disable=SC2086
    line=$(cut --set Rotate90=$rotate --set UsePerfectCut=1 --set PerfectCutLength=2 $tiles)
    echo "$line"
    echo "$line" | grep -q '"uncut_pieces": 0,'
    # One lead-in for each of the fourteen paths, cut in the tile that holds the path's start (in
    # both, where the start lies on the border of two).
    if [ -z "$tiles" ]; then
      test "$(field "$line" lead_ins)" -eq 14
    else
      test "$(field "$line" lead_ins)" -ge 14
    fi
    echo "$line" | grep -q '"lead_ins_inside": 0, "lead_ins_into_top": 0, "lead_ins_in_other_shapes": 0, "open_lead_ins_into_fill": 0, "lead_ins_clipped": 0, "below_origin": 0'
  done
done

# Layered artwork: a square laid on a field of another colour. No straight way into it keeps off
# the field, so it runs along the square's own outline; the field's own would start outside the
# drawing, where nothing is cut, and runs along the field's outline.
layered="$out/layered.svg"
cat > "$layered" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="60mm" viewBox="0 0 100 60">
  <path fill="#0a0" d="M 0,0 L 100,0 L 100,60 L 0,60 Z"/>
  <path fill="#fff" d="M 30,10 L 70,10 L 70,50 L 30,50 Z"/>
</svg>
EOF
line=$("$tool" --cut Generic "HP-GL cutter 600 mm" --set KnifeCompValue=0 --set UsePerfectCut=1 \
       --set PerfectCutLength=2 --check-outlines "$layered" 2>/dev/null)
echo "$line"
echo "$line" | grep -q '"uncut_pieces": 0,'
echo "$line" | grep -q '"lead_ins": 2, "lead_ins_inside": 0, "lead_ins_into_top": 0, "lead_ins_in_other_shapes": 0, "open_lead_ins_into_fill": 0, "lead_ins_clipped": 0, "below_origin": 0'

# The counts come only with the option, and the option only with a cut.
line=$("$tool" --cut Generic "HP-GL cutter 600 mm" "$svg" 2>/dev/null)
if echo "$line" | grep -q outline_points; then exit 1; fi
if "$tool" --check-outlines "$svg" 2>/dev/null; then exit 1; fi
