#!/usr/bin/env bash
# The build-time generators make the same files every time: the pictures,
# the icons, the contact sheet, the settings file and every sound are drawn
# and synthesised once more into a scratch folder and compared byte for byte
# with what the build made (in a run of its own, of the same programs). The
# pack cannot be: its traditional zip encryption starts every entry with
# random bytes and its entries carry the time they were packed. A pack made
# with the build's password must hold the same entries as the build's, in the
# same order, with the same contents once decrypted, and those contents are
# the pictures drawn.
#
# repeatable_test.sh ARTGEN PACK SYNTH DATA_DIR OUT_DIR ART_DIR GAME_DIR SHEET,
# with the build's pictures (and pack password) in ART_DIR, its game folder
# in GAME_DIR and its contact sheet SHEET; the pictures the build packs
# beyond those the scripts name in PACK_EXTRA and all those it shows on the
# contact sheet beyond them in SHEET_EXTRA (space-separated).
set -euo pipefail
artgen="$1" pack="$2" synth="$3" data="$4" out="$5" built_art="$6" built_game="$7" built_sheet="$8"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

paks=("$data"/res/*.pak)
read -r -a extra <<<"${PACK_EXTRA:-}"
read -r -a disk <<<"${SHEET_EXTRA:-}"

password_file="$built_art/pack_password"
[ -s "$password_file" ] || fail "the build has no pack password"
password="$(cat "$password_file")"
for f in pictures.txt icons/256x256/tavorine.png image/help.png; do
    [ -s "$built_art/$f" ] || fail "the build drew no $f"
done
for f in image.dat tavorine.conf sound/startmenu.ogg sound/back.ogg sound/button.wav; do
    [ -s "$built_game/$f" ] || fail "the build made no $f"
done
[ -s "$built_sheet" ] || fail "the build drew no contact sheet"

# The sounds beside the pictures: they do not depend on each other.
fresh="$out/fresh"
mkdir -p "$fresh"
"$synth" --all "$fresh/game" >"$out/sounds.log" 2>&1 &
synth_pid=$!
"$artgen" "$fresh/art" >"$out/art.log" 2>&1 || fail "drawing the pictures: $(cat "$out/art.log")"
"$pack" sheet "$fresh/contact-sheet.png" "$fresh/art" "${paks[@]}" -- "${disk[@]}" \
    >>"$out/art.log" 2>&1 || fail "drawing the contact sheet: $(cat "$out/art.log")"
"$pack" conf "$data/tavorine.conf" "$password_file" "$fresh/tavorine.conf" >>"$out/art.log" 2>&1 ||
    fail "writing tavorine.conf: $(cat "$out/art.log")"
"$pack" pack "$out/fresh.dat" "$password_file" "$fresh/art" "${paks[@]}" -- "${extra[@]}" \
    >>"$out/art.log" 2>&1 || fail "packing: $(cat "$out/art.log")"
wait "$synth_pid" || fail "synthesising the sounds: $(cat "$out/sounds.log")"

# The fresh run made something, and made the same files as the build.
for f in pictures.txt icons/256x256/tavorine.png image/help.png; do
    [ -s "$fresh/art/$f" ] || fail "the pictures' run made no $f"
done
for f in startmenu.ogg back.ogg button.wav; do
    [ -s "$fresh/game/sound/$f" ] || fail "the sounds' run made no sound/$f"
done
diff -r -x pack_password "$built_art" "$fresh/art" >"$out/differences.txt" ||
    fail "the pictures differ from the build's: $(cat "$out/differences.txt")"
diff -r "$built_game/sound" "$fresh/game/sound" >"$out/differences.txt" ||
    fail "the sounds differ from the build's: $(cat "$out/differences.txt")"
cmp "$built_sheet" "$fresh/contact-sheet.png" || fail "the contact sheet differs from the build's"
cmp "$built_game/tavorine.conf" "$fresh/tavorine.conf" || fail "tavorine.conf differs from the build's"

# The packs: the same entries in the same order, the same contents.
cp "$built_game/image.dat" "$out/built.dat"
for run in built fresh; do
    unzip -Z1 "$out/$run.dat" >"$out/$run.entries" || fail "$run.dat is not a zip archive"
    unzip -q -P "$password" "$out/$run.dat" -d "$out/$run-unpacked" || fail "$run.dat does not open with its password"
done
[ -s "$out/fresh.entries" ] || fail "the pack holds no entries"
cmp -s "$out/built.entries" "$out/fresh.entries" ||
    fail "the packs list different entries: $(diff "$out/built.entries" "$out/fresh.entries")"
diff -r "$out/built-unpacked" "$out/fresh-unpacked" >"$out/pack-differences.txt" ||
    fail "the packs' entries differ: $(cat "$out/pack-differences.txt")"
while read -r entry; do
    cmp -s "$out/fresh-unpacked/$entry" "$fresh/art/$entry" || fail "the pack's $entry is not the picture drawn"
done <"$out/fresh.entries"

echo "repeatable: $(find "$fresh" -type f | wc -l) files and $(wc -l <"$out/fresh.entries") pack entries the same as the build's"
