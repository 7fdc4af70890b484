#!/bin/sh
# Start-up cost of two builds of the camera program, as processes, rounds
# alternated: each round starts the program with a command-line switch that
# does its work and quits (registration into a private home), and reads the
# wall time and peak memory (resident set) of the process.
#
#   bench/startup/bench_startup.sh BASELINE_BIN_DIR CANDIDATE_BIN_DIR [ROUNDS]
#
# Prints min and median of both and the candidate/baseline ratios.
set -eu
baseline=$1
candidate=$2
rounds=${3:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_once() {
  home=$(mktemp -d "$work/home.XXXXXX")
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -f "%e %M" -o "$work/one" "$1/ZeloCamera" /RegServerPerUser >/dev/null 2>&1 || true
  cat "$work/one"
}

i=0
while [ $i -lt "$rounds" ]; do
  run_once "$baseline" >>"$work/baseline"
  run_once "$candidate" >>"$work/candidate"
  i=$((i + 1))
done

summary() {
  sort -n -k"$2" "$1" | awk -v k="$2" '{v[NR]=$k} END {printf "%s %s", v[1], v[int((NR+1)/2)]}'
}
set -- "$work/baseline" "$work/candidate"
bt=$(summary "$1" 1); ct=$(summary "$2" 1)
bm=$(summary "$1" 2); cm=$(summary "$2" 2)
echo "$bt $ct $bm $cm" | awk -v n="$rounds" '{
  printf "rounds: %d each, alternated\n", n
  printf "wall time s   baseline min %.3f median %.3f | candidate min %.3f median %.3f | ratio min %.2f median %.2f\n", $1, $2, $3, $4, $3/$1, $4/$2
  printf "peak RSS KiB  baseline min %d median %d | candidate min %d median %d | ratio min %.2f median %.2f\n", $5, $6, $7, $8, $7/$5, $8/$6
}'
