#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says; prints the files
# and how to mend them. The layout is clang-format's (Debian's clang-format package).
set -u
root=${1:-.}
cd "$root" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (Debian package clang-format)"
  exit 1
fi
mapfile -t files < <(find src apps tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P 2 clang-format --dry-run --Werror 2>&1 |
                     grep -oE '^[^:]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not laid out as .clang-format says (clang-format -i FILE mends it):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} files clean"
