#!/usr/bin/env bash
# The PDF reader is a module of its own. Installed, it lies in <prefix>/lib/orvane and a program in
# <prefix>/bin opens PDF pages through it (the inspect tool, put there, finds it as the program
# does); the program itself does not link libqpdf. Without the module a PDF is refused with a
# message that says so (as when it is damaged), and every other drawing still opens and cuts.
#   pdf-module.sh INSPECT BUILD_DIR SOURCE_DIR CMAKE
set -euo pipefail
tool=$1; build=$2; src=$3; cmake=$4
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME=$work/home TMPDIR=$work
mkdir -p "$HOME"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
module=$prefix/lib/orvane/liborvane-pdf.so
test -f "$module"
readelf -d "$module" | grep -q 'NEEDED.*libqpdf'
if [ -e "$prefix/bin/orvane" ]; then
  ! readelf -d "$prefix/bin/orvane" | grep -q 'NEEDED.*libqpdf'
fi
# An installation without the program (no windows built) has no resources of its own.
resources=$prefix/share/orvane
[ -d "$resources/Resources" ] || { resources=$build/share/orvane; export ORVANE_BUNDLE_DIR=$resources; }

pdf=$src/tests/fixtures/pdf/triangle.pdf
eps=$src/tests/fixtures/eps/cairo/triangle-inkscape.eps
# Ghostscript's EPS holds a PDF page, which the module reads too.
gseps=
if command -v gs >/dev/null; then
  gseps=$work/triangle-gs.eps
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=eps2write -sOutputFile="$gseps" "$pdf"
fi

mkdir -p "$prefix/bin"
cp "$tool" "$prefix/bin/"
installed=$prefix/bin/$(basename "$tool")
for f in "$pdf" $gseps; do
  line=$("$installed" "$f")
  echo "$line"
  echo "$line" | grep -q '"result": "ok", "message": "",'
  echo "$line" | grep -q '"objects": 1,'
done
line=$("$installed" --cut Generic "HP-GL cutter 600 mm" --port "file:$work/pdf.plt" "$pdf")
echo "$line"
echo "$line" | grep -q '"result": "ok"'
grep -q '^IN;' "$work/pdf.plt"

# The same program without the module beside it (nor resources).
export ORVANE_BUNDLE_DIR=$resources
mkdir -p "$work/bare/bin"
cp "$tool" "$work/bare/bin/"
bare=$work/bare/bin/$(basename "$tool")
for f in "$pdf" $gseps; do
  # Refused, not crashed.
  line=$("$bare" "$f") || test $? -le 1
  echo "$line"
  echo "$line" | grep -q '"result": "error", "message": "PDF pages cannot be read: the PDF reader of Orvane is missing'
  echo "$line" | grep -q '"objects": 0,'
done
# A damaged module is refused the same way, with the loader's reason.
mkdir -p "$work/bare/lib/orvane"
head -c 100 "$module" > "$work/bare/lib/orvane/liborvane-pdf.so"
line=$("$bare" "$pdf") || test $? -le 1
echo "$line"
echo "$line" | grep -q '"result": "error", "message": "PDF pages cannot be read: the PDF reader of Orvane (.*) does not load: .*Install Orvane again.'
line=$("$bare" --cut Generic "HP-GL cutter 600 mm" --port "file:$work/eps.plt" "$eps")
echo "$line"
echo "$line" | grep -q '"result": "ok"'
grep -q '^IN;' "$work/eps.plt"
