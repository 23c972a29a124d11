#!/usr/bin/env bash
# The real binary headless: a drive script takes a screenshot, dumps the
# state and quits; a malformed drive line stops the run with its line named.
source "$(dirname "$0")/lib.sh"

run_drive "2 shot $OUT/first.png
3 dump $OUT/state.json
4 quit" || fail "game exited $? ($(cat "$OUT/run.log"))"
[ -s "$OUT/first.png" ] || fail "no screenshot"
[ "$(json "$OUT/state.json" 'd["scene"]')" = 2 ] || fail "scene is not the start menu"

if run_drive "1 mouse 10 10
2 jump 3"; then
    fail "a malformed drive line must stop the run with an error"
fi
grep -q "line 2" "$OUT/run.log" || fail "the error does not name the line: $(cat "$OUT/run.log")"
echo "shell e2e: passed"
