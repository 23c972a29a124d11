#!/usr/bin/env bash
# Damaged data: every file of the game folder in turn is removed, replaced by
# garbage of the same size and replaced by its first half. Each time the game
# must start, reach the start menu, log what it could not load, and quit
# from the start menu by Escape, by the quit button (when the damage did not
# take that button away) and by the window's close button, without a crash
# or a sanitizer report. Only without its pack may it stop instead, saying
# why.
source "$(dirname "$0")/lib.sh"

SOURCE_GAME="$(cd "$GAME_DIR" && pwd)"
EXIT_BUTTON="498 475"

# Files not read at start-up, so not named in the log when missing: the help
# pictures and the game-over panel load when first needed, the manual only
# opens from the More button; a missing settings file is the defaults; the
# dialogs module loads with the first file chooser or message. The
# high-score and name-entry screens are laid out at start-up, so their
# scripts are named like every other.
lazy() {
    case "$1" in
        image/help.png | image/help-keys.png | res/game-fail.pak | script/game-fail.luac | tavorine.conf | \
        tavorine-dialogs.so | manual.html) return 0 ;;
    esac
    return 1
}

# The pack and the settings that hold its password: without them there is
# nothing to show, and the game says so in a message box and stops (exit
# code 1) instead of opening a blank window.
essential() {
    case "$1" in image.dat | tavorine.conf) return 0 ;; esac
    return 1
}

# The files whose damage may take the quit button away.
holds_quit_button() {
    case "$1" in res/start.pak | script/start.luac) return 0 ;; esac
    return 1
}

# A game folder of links to the real one, with the executable linked in so
# that it finds this folder as its own.
make_game() {
    local dir="$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    ln "$SOURCE_GAME/tavorine" "$dir/tavorine" 2>/dev/null || cp "$SOURCE_GAME/tavorine" "$dir/tavorine"
    (cd "$SOURCE_GAME" && find . -type f ! -name tavorine ! -name '*.log' ! -name score -printf '%P\n') |
        while read -r file; do
            mkdir -p "$dir/$(dirname "$file")"
            ln -s "$SOURCE_GAME/$file" "$dir/$file"
        done
}

# damage DIR FILE VARIANT
damage() {
    local target="$1/$2" source="$SOURCE_GAME/$2"
    rm -f "$target"
    case "$3" in
        removed) ;;
        garbage) python3 - "$source" "$target" <<'PY'
import random, sys, os
size = os.path.getsize(sys.argv[1])
random.seed(sys.argv[1].encode())
open(sys.argv[2], 'wb').write(bytes(random.getrandbits(8) for _ in range(size)))
PY
        ;;
        truncated) head -c "$(($(stat -c %s "$source") / 2))" "$source" > "$target" ;;
    esac
}

# run DIR NAME SCRIPT: runs the game there; the exit code is the result.
run() {
    printf '%s\n' "$3" > "$1/$2.drive"
    (cd "$1" && env TAVORINE_DRIVE="$1/$2.drive" timeout 120 ./tavorine) > "$1/$2.out" 2>&1
}

# clean DIR NAME: no sanitizer report and no crash message in the output.
clean() {
    ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Segmentation|Aborted" "$1/$2.out"
}

# check FILE VARIANT: one damaged folder, started and quit three ways.
check() {
    local file="$1" variant="$2" what dir status
    what="$file $variant"
    dir="$OUT/$(printf '%s' "$file" | tr '/.' '__')-$variant"
    make_game "$dir"
    damage "$dir" "$file" "$variant"

    # Escape from the start menu.
    status=0
    run "$dir" escape "2 dump $dir/menu.json
3 key 27 down
4 key 27 up
300 dump $dir/escape-late.json
301 quit" || status=$?
    clean "$dir" escape || fail "$what: $(grep -m1 -E "ERROR|runtime error" "$dir/escape.out")"
    if [ "$status" = 1 ] && essential "$file" && grep -q "can't start" "$dir/escape.out"; then
        [ -s "$dir/tavorine.log" ] || fail "$what: no log"
        grep -q "can't start" "$dir/tavorine.log" || fail "$what: the log does not say why it stopped"
        rm -rf "$dir"
        return 0
    fi
    [ "$status" = 0 ] || fail "$what: the game exited $status ($(tail -n 5 "$dir/escape.out"))"
    [ "$(json "$dir/menu.json" 'd["scene"]')" = 2 ] || fail "$what: the start menu was not reached"
    [ ! -e "$dir/escape-late.json" ] || fail "$what: Escape did not quit from the start menu"
    [ -s "$dir/tavorine.log" ] || fail "$what: no log"
    if [ "$variant" = removed ] && ! lazy "$file"; then
        grep -qF "$file" "$dir/tavorine.log" || fail "$what: the log does not name it: $(cat "$dir/tavorine.log")"
    fi

    # The quit button, then the window's close button.
    run "$dir" buttons "2 mouse $EXIT_BUTTON
3 down
4 up
10 dump $dir/after-button.json
12 close
300 dump $dir/close-late.json
301 quit" || fail "$what: the game exited $? ($(tail -n 5 "$dir/buttons.out"))"
    clean "$dir" buttons || fail "$what: $(grep -m1 -E "ERROR|runtime error" "$dir/buttons.out")"
    if [ -e "$dir/after-button.json" ]; then
        holds_quit_button "$file" || fail "$what: the quit button did not quit"
    fi
    [ ! -e "$dir/close-late.json" ] || fail "$what: the close button did not quit"
    rm -rf "$dir"
}

files=$(cd "$SOURCE_GAME" && find . -type f ! -name tavorine ! -name '*.log' ! -name score -printf '%P\n' | sort)
[ "$(printf '%s\n' "$files" | wc -l)" -ge 20 ] || fail "the game folder holds only: $files"
# The folders are independent: as many at a time as there are processors.
# Each case leaves its exit status in a file of its own, so that none is
# lost and every failure is reported.
parallel=$(nproc)
mkdir -p "$OUT/status"
cases=0
for file in $files; do
    for variant in removed garbage truncated; do
        while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
        cases=$((cases + 1))
        {
            set +e
            (set -e; check "$file" "$variant")
            echo $? >"$OUT/status/$cases"
        } &
    done
done
wait
count=0 failed=0
for ((i = 1; i <= cases; i++)); do
    [ -s "$OUT/status/$i" ] || fail "case $i left no status"
    if [ "$(cat "$OUT/status/$i")" = 0 ]; then count=$((count + 1)); else failed=$((failed + 1)); fi
done
[ "$failed" = 0 ] || fail "$failed of $cases damaged folders failed (above)"
[ "$count" = "$cases" ] || fail "only $count of $cases cases passed"
echo "damaged data e2e: passed ($count damaged folders, each quit by Escape, by the quit button and by closing)"
