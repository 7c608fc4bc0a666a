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
# So is a module cut short anywhere (a copy that broke off, a full disk): loading it would end the
# program with the drawing in it. The program goes on; a Ghostscript EPS (a PDF page inside) is
# refused the same way, and the other drawings still open and cut.
refused() { # file, what the message says after "does not load: "
  local line
  line=$("$bare" "$1") || test $? -le 1
  echo "$line"
  echo "$line" | grep -q "\"result\": \"error\", \"message\": \"PDF pages cannot be read: the PDF reader of Orvane (.*) does not load: $2.*Install Orvane again."
  echo "$line" | grep -q '"objects": 0,'
}
for bytes in 640 4096 150000 200000 $(( $(stat -c %s "$module") - 1 )); do
  head -c "$bytes" "$module" > "$work/bare/lib/orvane/liborvane-pdf.so"
  for f in "$pdf" $gseps; do refused "$f" "it is not whole"; done
done
# A whole module of another build of Orvane: its interface stamp differs, or (older ones) it has
# none.
stamp=$(sed -n 's/.*ORVANE_PDF_STAMP "\([0-9a-f]*\)".*/\1/p' "$build/generated/PdfStamp.h")
test ${#stamp} -eq 64
other=$(echo "$stamp" | rev)
perl -0777 -pe "s/$stamp/$other/g" < "$module" > "$work/bare/lib/orvane/liborvane-pdf.so"
! cmp -s "$module" "$work/bare/lib/orvane/liborvane-pdf.so"
refused "$pdf" "it belongs to another version of Orvane"
perl -0777 -pe 's/OrvanePdfModuleStamp/OrvanePdfModuleStamq/g' < "$module" > "$work/bare/lib/orvane/liborvane-pdf.so"
refused "$pdf" "it belongs to another version of Orvane"
# This build's own module, beside the same program, reads the page.
cp "$module" "$work/bare/lib/orvane/liborvane-pdf.so"
line=$("$bare" "$pdf")
echo "$line" | grep -q '"result": "ok", "message": "",'
line=$("$bare" --cut Generic "HP-GL cutter 600 mm" --port "file:$work/eps.plt" "$eps")
echo "$line"
echo "$line" | grep -q '"result": "ok"'
grep -q '^IN;' "$work/eps.plt"
