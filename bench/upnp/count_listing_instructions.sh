#!/bin/sh
# Counts what listing a browsed container costs per item at 5,000 and at
# 40,000 items, under callgrind: instructions, and misses of a simulated
# 8 MiB last-level cache. Unlike CPU time, neither changes with machine
# load, and the two together tell per-item work that grows with the list
# (a lookup in a list, re-inserting, re-sorting: instructions per item
# grow) from a list that merely outgrew the caches (instructions per item
# flat, cache misses per item up).
# It runs bench_upnp_listing's own rounds (--round SIZE VIEW) and collects
# only their timed parts: the posted item events delivered, and the view
# read once at the end. The round lists a small container first, then the
# container on a fresh heap ("first"), then again on the grown heap
# ("again").
# Usage: bench/upnp/count_listing_instructions.sh [BUILD_DIR]  (default: build)
# Needs valgrind. Takes a few minutes (runs at most 4 rounds at once).
set -eu
build=${1:-build}
bench=$build/bin/bench_upnp_listing
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for view in 0 1; do
  for locale in C de_DE.UTF-8; do
    for size in 5000 40000; do
      echo "$view $locale $size"
    done
  done
done | xargs -P 4 -L 1 sh -c '
  bench=$1 view=$2 locale=$3 size=$4 name=$0/$2-$3-$4
  LC_ALL=$locale LANG=$locale QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind \
    --cache-sim=yes --LL=8388608,16,64 --callgrind-out-file="$name.%p" \
    --toggle-collect="QCoreApplication::sendPostedEvents*" \
    --toggle-collect="OrvUPnPFilesSort::getOrvPhotoFile*" \
    --dump-after="*listOnce*" "$bench" --round "$size" "$view" >/dev/null 2>"$name.log" ||
    { echo "round $view $locale $size failed:" >&2; tail -5 "$name.log" >&2; exit 255; }
' "$out" "$bench"

# A dump's summary: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
summary() { sed -n 's/^summary: //p' "$out/$1".*."$2"; }

printf '%-31s %-6s %12s %12s %7s %12s %12s\n' "what" "run" "instr/item" "instr/item" "ratio" \
  "LL miss/item" "LL miss/item"
printf '%-31s %-6s %12s %12s %7s %12s %12s\n' "" "" "5,000" "40,000" "" "5,000" "40,000"
for view in 0 1; do
  for locale in C de_DE.UTF-8; do
    what=$([ "$view" = 1 ] && echo "list + title view" || echo "list alone")
    for part in 2 3; do
      run=$([ "$part" = 2 ] && echo first || echo again)
      small=$(summary "$view-$locale-5000" "$part")
      large=$(summary "$view-$locale-40000" "$part")
      echo "$small | $large" | awk -v what="$what, $locale" -v run="$run" '{
        si = $1 / 5000; li = $11 / 40000
        sm = ($8 + $9) / 5000; lm = ($18 + $19) / 40000
        printf "%-31s %-6s %12.0f %12.0f %7.2f %12.2f %12.2f\n", what, run, si, li, li / si, sm, lm
      }'
    done
  done
done
