#!/usr/bin/env bash
# Prints shelfmark-export's --html list of a catalogue whose every field is full (long words
# with no blank to break at, and short words) on A4 and on Letter, through a real print
# renderer (WeasyPrint), and reads the pages back: every record's title must be there, and
# every word within the page's margins.
#   html_on_paper.sh SHELFMARK_EXPORT
set -euo pipefail
tool=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for needed in weasyprint pdftotext python3; do
    command -v "$needed" > /dev/null || skip "$needed is not installed (scripts/setup.sh installs it)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Twelve records: the even ones one unbroken word a field, the odd ones short words.
python3 - "$work/BOOK.DAT" << 'PY'
import sys
widths = [70, 100, 4, 100, 650, 20, 30, 10, 15]
records = b''
for i in range(12):
    for j, width in enumerate(widths):
        filler = (b'W' * width) if i % 2 == 0 else (b'word ' * 200)[:width]
        records += (b'T%02d' % i + filler)[:width] if j == 0 else filler
open(sys.argv[1], 'wb').write(records)
PY
"$tool" "$work/BOOK.DAT" --html > "$work/list.html"

status=0
for paper in A4 letter; do
    # The page's own style asks for landscape on whatever paper is loaded; the paper is the
    # printer's.
    echo "@page { size: $paper landscape !important; }" > "$work/paper.css"
    weasyprint -q -s "$work/paper.css" "$work/list.html" "$work/$paper.pdf"
    pdftotext -bbox "$work/$paper.pdf" "$work/$paper.html"
    python3 - "$paper" "$work/$paper.html" << 'PY' || status=1
import re, sys
paper, path = sys.argv[1], sys.argv[2]
margin = 12 / 25.4 * 72 - 1  # the style sheet's 12 mm, less a point for rounding
width = height = 0.0
titles, outside = set(), []
for line in open(path, encoding='utf-8'):
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', line)
    if page:
        width, height = float(page[1]), float(page[2])
    word = re.search(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<', line)
    if not word:
        continue
    x0, y0, x1, y1 = (float(word[i]) for i in range(1, 5))
    text = word[5]
    found = re.match(r'T(\d\d)', text)
    if found:
        titles.add(int(found[1]))
    if x0 < margin or y0 < margin or x1 > width - margin or y1 > height - margin:
        outside.append(f'{text[:20]} at {x0:.0f},{y0:.0f}-{x1:.0f},{y1:.0f}')
if width <= height:
    print(f'FAIL: {paper}: the page is not landscape ({width} x {height})')
    sys.exit(1)
if titles != set(range(12)):
    print(f'FAIL: {paper}: titles missing from the pages: {sorted(set(range(12)) - titles)}')
    sys.exit(1)
if outside:
    print(f'FAIL: {paper}: words outside the margins of a {width:.0f} x {height:.0f} page:')
    print('\n'.join(outside[:10]))
    sys.exit(1)
print(f'{paper}: every title printed, every word within the margins')
PY
done
exit $status
