#!/usr/bin/env bash
# The inspect tool saves an opened drawing as .ov and reads it back as the program's own format.
set -euo pipefail
tool=$1; src=$2
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
"$tool" --save-ov "$out/start.ov" "$src/resources/ov.ai" | grep -q '"importer": "eps"'
line=$("$tool" "$out/start.ov")
echo "$line"
echo "$line" | grep -q '"importer": "ov"'
echo "$line" | grep -q '"objects": 2'
# Saving more than one file at once is refused; a save into a missing folder fails.
! "$tool" --save-ov "$out/x.ov" "$src/resources/ov.ai" "$src/resources/ov.ai" 2>/dev/null
! "$tool" --save-ov "$out/missing/x.ov" "$src/resources/ov.ai" >/dev/null 2>&1
# A file that gives nothing says what the reader said; only a file that is not there is "not found".
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm"><text x="1" y="5">A</text></svg>' > "$out/text.svg"
line=$("$tool" "$out/text.svg")
echo "$line" | grep -q 'Text needs to be converted to paths'
! echo "$line" | grep -q 'file not found'
"$tool" "$out/absent.svg" | grep -q '"message": "file not found"'
