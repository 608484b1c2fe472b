#!/usr/bin/env bash
# What PipeWire itself reports for the nodes of its graph, read from pw-top:
# one line per running node, "driver NAME: cycle Q/RATE, errors E" or
# "stream NAME: asks Q/RATE, errors E". The driver's cycle is how long one
# cycle of the graph lasts, and so the output latency of a stream that
# answers within the cycle; a stream asks for the cycle it wants (the graph
# runs at the shortest asked); a node's errors count the cycles it missed
# since it was made. Prints nothing where pw-top or script is missing or
# the server is not PipeWire.
set -uo pipefail
command -v pw-top >/dev/null && command -v script >/dev/null && command -v python3 >/dev/null || exit 0
# pw-top draws on a terminal only; `script` gives it one, wide enough for
# whole names, for the two seconds it needs to fill in its columns.
SCREEN=$(TERM=xterm script -qc "stty cols 250 rows 60; timeout 2 pw-top" /dev/null 2>/dev/null)
python3 - "$SCREEN" <<'PARSE'
import re, sys
# Cursor movements and character-set switches stand between the cells.
text = re.sub(r'\x1b\[[0-9;?]*[a-zA-Z]|\x1b[()][A-Z0-9]|[\r\x0e\x0f]', ' ', sys.argv[1])
row = re.compile(r'\b([RSI])\s+(\d+)\s+(\d+|---)\s+(\d+|---)\s+\S+\s+\S+\s+\S+\s+\S+\s+(\d+)\s+'
                 r'(?:\S+\s+\d+\s+\d+\s+)?(\+\s+)?(\S+)')
latest = {}
for m in row.finditer(text):
    latest[m.group(2)] = m
for m in latest.values():
    if m.group(3) == '0' or m.group(3) == '---':
        continue  # a node that is not running
    role = 'stream {}: asks' if m.group(6) else 'driver {}: cycle'
    print(f'{role.format(m.group(7))} {m.group(3)}/{m.group(4)}, errors {m.group(5)}')
PARSE
