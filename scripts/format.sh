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
    changed=0 lines=0
    for f in "${files[@]}"; do
        n=$({ clang-format --style=file "$f" | diff -U0 "$f" - || true; } | awk '/^-/ && !/^--- /' | wc -l)
        if [ "$n" -gt 0 ]; then
            echo "$f: $n lines"
            changed=$((changed + 1)) lines=$((lines + n))
        fi
    done
    echo "format: $lines lines in $changed of ${#files[@]} files would change"
    [ "$changed" = 0 ]
else
    clang-format --style=file -i "${files[@]}"
fi
