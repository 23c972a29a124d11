#!/usr/bin/env bash
# Formats our C++ code in place with the .clang-format at the top of the
# tree; not luabind, the build folders or .cache. With --check it changes
# nothing: it lists the files it would change, counts the lines, and fails
# when there are any.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 1; }

mapfile -t files < <(find . \( -name .git -o -name .cache -o -name 'build*' -o -name luabind \) -prune -o \
                          -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)

if [ "${1:-}" = --check ]; then
    # One clang-format per file, as many at a time as there are processors;
    # each prints "FILE: N lines" for a file it would change.
    export LC_ALL=C
    report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$(nproc)" bash -c '
        for f; do
            n=$({ clang-format --style=file "$f" | diff -U0 "$f" - || true; } | awk "/^-/ && !/^--- /" | wc -l)
            [ "$n" -gt 0 ] && echo "$f: $n lines"
        done
        true' format) || { echo "format: clang-format failed" >&2; exit 1; }
    changed=0 lines=0
    while read -r f n _; do
        [ -n "$f" ] || continue
        echo "$f $n lines"
        changed=$((changed + 1)) lines=$((lines + n))
    done < <(printf '%s\n' "$report" | sort)
    echo "format: $lines lines in $changed of ${#files[@]} files would change"
    [ "$changed" = 0 ]
else
    clang-format --style=file -i "${files[@]}"
fi
