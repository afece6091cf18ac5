#!/usr/bin/env bash
# Checks the C++ files git knows against .clang-format and lists those clang-format would change.
#
#   scripts/check-format.sh                 fails (exit 1) when a file is not formatted
#   scripts/check-format.sh --report-only   lists them and succeeds
#   scripts/check-format.sh --fix           formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
    "") ;;
    --report-only) mode=report ;;
    --fix) mode=fix ;;
    *) echo "usage: $0 [--report-only | --fix]" >&2; exit 2 ;;
esac

# The version matters: another clang-format may place a few things differently.
clang_format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$clang_format" > /dev/null; then
    echo "check-format: $clang_format not found (scripts/setup.sh installs it)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
jobs=$(nproc)

if [ "$mode" = fix ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$jobs" "$clang_format" -i
    exit 0
fi

# One clang-format per file, as many at once as there are cores; the names of those that differ.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" \
    | xargs -0 -n 1 -P "$jobs" sh -c '"$0" --dry-run --Werror "$1" > /dev/null 2>&1 || echo "$1"' "$clang_format" \
    | sort)

if [ ${#unformatted[@]} -eq 0 ]; then
    echo "check-format: all ${#files[@]} files formatted"
    exit 0
fi

echo "check-format: ${#unformatted[@]} of ${#files[@]} files differ from .clang-format" \
     "(scripts/check-format.sh --fix formats them):"
printf '    %s\n' "${unformatted[@]}"
[ "$mode" = report ] && exit 0
exit 1
