#!/usr/bin/env bash
# The build-time generators make the same files every time: the pictures,
# the icons, the contact sheet, the settings file and every sound are drawn
# and synthesised twice into scratch folders and compared byte for byte.
# The pack cannot be: its traditional zip encryption starts every entry with
# random bytes and its entries carry the time they were packed. Two packs
# made with one password must hold the same entries, in the same order, with
# the same contents once decrypted, and those contents are the pictures drawn.
#
# repeatable_test.sh ARTGEN PACK SYNTH DATA_DIR OUT_DIR, with the pictures the
# build packs beyond those the scripts name in PACK_EXTRA and those it shows
# beside them on the contact sheet in SHEET_EXTRA (space-separated).
set -euo pipefail
artgen="$1" pack="$2" synth="$3" data="$4" out="$5"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

paks=("$data"/res/*.pak)
read -r -a extra <<<"${PACK_EXTRA:-}"
read -r -a disk <<<"${SHEET_EXTRA:-}"

"$pack" password "$out/password" || fail "no pack password"
password="$(cat "$out/password")"

for run in first second; do
    dir="$out/$run"
    "$artgen" "$dir/art" >"$out/$run.log" 2>&1 || fail "drawing the pictures ($run): $(cat "$out/$run.log")"
    "$pack" sheet "$dir/art/contact-sheet.png" "$dir/art" "${paks[@]}" -- "${extra[@]}" "${disk[@]}" \
        >>"$out/$run.log" 2>&1 || fail "drawing the contact sheet ($run)"
    "$pack" conf "$data/tavorine.conf" "$out/password" "$dir/art/tavorine.conf" >>"$out/$run.log" 2>&1 ||
        fail "writing tavorine.conf ($run)"
    "$synth" --all "$dir/game" >>"$out/$run.log" 2>&1 || fail "synthesising the sounds ($run)"
    "$pack" pack "$out/$run.dat" "$out/password" "$dir/art" "${paks[@]}" -- "${extra[@]}" \
        >>"$out/$run.log" 2>&1 || fail "packing ($run)"
done

# Both runs made something, and made the same files.
for f in pictures.txt contact-sheet.png tavorine.conf icons/256x256/tavorine.png image/help.png; do
    [ -s "$out/first/art/$f" ] || fail "the pictures' run made no $f"
done
for f in startmenu.ogg back.ogg button.wav; do
    [ -s "$out/first/game/sound/$f" ] || fail "the sounds' run made no sound/$f"
done
diff -r "$out/first" "$out/second" >"$out/differences.txt" ||
    fail "the two runs differ: $(cat "$out/differences.txt")"

# The packs: the same entries in the same order, the same contents.
for run in first second; do
    unzip -Z1 "$out/$run.dat" >"$out/$run.entries" || fail "$run.dat is not a zip archive"
    unzip -q -P "$password" "$out/$run.dat" -d "$out/$run-unpacked" || fail "$run.dat does not open with its password"
done
[ -s "$out/first.entries" ] || fail "the pack holds no entries"
cmp -s "$out/first.entries" "$out/second.entries" ||
    fail "the packs list different entries: $(diff "$out/first.entries" "$out/second.entries")"
diff -r "$out/first-unpacked" "$out/second-unpacked" >"$out/pack-differences.txt" ||
    fail "the packs' entries differ: $(cat "$out/pack-differences.txt")"
while read -r entry; do
    cmp -s "$out/first-unpacked/$entry" "$out/first/art/$entry" || fail "the pack's $entry is not the picture drawn"
done <"$out/first.entries"

echo "repeatable: $(find "$out/first" -type f | wc -l) files and $(wc -l <"$out/first.entries") pack entries the same in both runs"
