#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says, and lists the files.
# Fix with: tools/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench tools fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted with clang-format: %s\n' "${bad[@]}"
  echo "run tools/check-format.sh --fix"
  exit 1
fi
echo "${#files[@]} files formatted with clang-format"
