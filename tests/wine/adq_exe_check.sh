#!/usr/bin/env bash
# adq.exe needs no DLL beyond Windows' own, and its file properties carry
# the project's version:  adq_exe_check.sh ADQ_EXE VERSION
set -euo pipefail
exe=$1 version=$2
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }')
echo "$dlls"
if grep -viE '^(kernel32|user32|advapi32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls"; then
  echo "adq.exe needs the DLLs above" >&2
  exit 1
fi
strings -el "$exe" | grep -A1 -x -E 'FileVersion|ProductVersion'
for field in FileVersion ProductVersion; do
  [ "$(strings -el "$exe" | grep -A1 -x "$field" | tail -n 1)" = "$version" ] ||
    { echo "adq.exe's $field is not $version" >&2; exit 1; }
done
