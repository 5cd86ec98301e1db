#!/usr/bin/env bash
# Checks that the exact figures docs/dos.md gives of ADQ.COM are the
# build's, so that they cannot go stale: its size and what is left of
# 32 KB (as the build prints them), the memory it needs, its code, data
# and the alignment between them (size -A), and the screens' tables (nm).
# On a difference it says what the doc should say instead.
#
#   dos_figures_check.sh DOS_BUILD DOC    (DOS_BUILD: ADQ.COM and adq.elf)
set -euo pipefail
build=$1
doc=$2
program=$build/ADQ.COM
elf=$build/adq.elf

# thousands N: N with commas, as the doc writes figures in its prose (by
# hand: no locale is needed).
thousands() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }
size=$(stat -c %s "$program")
free=$((32768 - size))
code=$(size -A "$elf" | awk '$1 == ".text" { print $2 }')
data=$(size -A "$elf" | awk '$1 == ".rodata" { print $2 }')
alignment=$((size - code - data))
paragraphs=$(nm "$elf" | awk '$3 == "__paragraphs_needed" { print $1 }')
memory=$((16#$paragraphs * 16))
# symbol_bytes NAME...: the bytes of the named tables in adq.elf together.
symbol_bytes() {
  local name total=0 bytes
  for name in "$@"; do
    bytes=$(nm -S -C "$elf" | awk -v name="adq::(anonymous namespace)::$name" '{ sz = $2; $1 = $2 = $3 = ""; sub(/^ +/, ""); if ($0 == name) print sz }')
    [ -n "$bytes" ] || { echo "adq.elf has no table $name: dos_figures_check.sh names the tables to count" >&2; exit 1; }
    total=$((total + 16#$bytes))
  done
  echo "$total"
}
criteria=$(symbol_bytes kCriterionTexts)
# Each screen's fixed content: the criteria's, the credits', the
# introduction's, the result's two and the criteria's heading and rule.
tables=$(symbol_bytes kCriterionTexts kCreditsScreen kIntroductionScreen kAfterVerdict kAnswerPromptAndNote \
  kConditionAHeadingTexts kRule)

# The doc as one line, its own line breaks and indents made single spaces.
text=$(tr -s ' \n' '  ' < "$doc")
wrong=0
says() {
  grep -qF -- "$1" <<<"$text" && return 0
  echo "docs/dos.md should say: $1" >&2
  wrong=1
}
says "(\`ADQ.COM: $size bytes, $free free of 32768\`)"
says "| \`ADQ.COM\` | $(thousands "$size") bytes, $(thousands "$free") free of 32 KB"
says "$(thousands "$memory") bytes in all with the PSP"
says "| memory it needs | $(thousands "$memory") bytes"
says "Of \`ADQ.COM\`'s $(thousands "$size") bytes"
says "$(thousands "$code") are code and $(thousands "$data") constant data, with $alignment bytes of alignment between them"
says "the criteria's alone $(thousands "$criteria"),"
says "| $(thousands "$tables") |"
[ "$wrong" = 0 ] || exit 1
echo "docs/dos.md gives ADQ.COM's figures as the build has them: $size bytes, $free free, $memory of memory, code $code, data $data"
