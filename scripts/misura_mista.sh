#!/usr/bin/env bash
# Times ./test.sh of fresh clones under a mixed load: while cores 0-5 run a
# second clone's ./test.sh in a loop (a clean build each time) and the whole
# sanitized build in a loop (configure, build -j3, ctest -j6), it runs
# scripts/misura_carico.sh N times in turn (cores 6,7 beside two CPU-bound
# processes), then ends the load.
#   scripts/misura_mista.sh <name> <N> [commit]
# Clones and logs go to /tmp/mista-b-<name>*, /tmp/mista-san-<name>* and
# /tmp/misura-a-<name>-<i>*; each run's report is printed as it ends.
set -uo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NOME="$1"; N="$2"; COMMIT="$(git -C "$RADICE" rev-parse "${3:-HEAD}")"
B=/tmp/mista-b-$NOME; S=/tmp/mista-san-$NOME
rm -rf "$B" "$S" "$B.summary" "$S.summary"
for d in "$B" "$S"; do git clone -q "$RADICE" "$d" && git -C "$d" checkout -q "$COMMIT" || exit 1; done
# Fresh clones build from scratch, as on a fresh machine.
unset CCACHE_DIR CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
set -m
( n=0; while :; do n=$((n + 1)); rm -rf "$B/build"
    (cd "$B" && taskset -c 0-5 ./test.sh) >"$B.loop$n.log" 2>&1
    echo "second clone, run $n: exit $? at $(date +%T)" >>"$B.summary"
  done ) & CARICO_B=$!
( n=0; while :; do n=$((n + 1)); rm -rf "$S/build-san"
    (cd "$S" && taskset -c 0-5 sh -c 'cmake -S . -B build-san -G Ninja -DMONDARO_SANITIZZATORI=ON -DMONDARO_BENCH=OFF && cmake --build build-san -j3 && cd build-san && QT_QPA_PLATFORM=offscreen ctest -j6 --output-on-failure') >"$S.loop$n.log" 2>&1
    echo "sanitized build and suite, run $n: exit $? at $(date +%T)" >>"$S.summary"
  done ) & CARICO_S=$!
set +m
sleep 90
for i in $(seq 1 "$N"); do
  A=/tmp/misura-a-$NOME-$i
  "$RADICE/scripts/misura_carico.sh" "$A" 6,7 "$COMMIT" >"$A.report" 2>&1
  echo "run $i: exit $? at $(date +%T)" >>"$A.report"
  cat "$A.report"
done
kill -TERM -- "-$CARICO_B" "-$CARICO_S" 2>/dev/null
sleep 3
pkill -f "$B/"; pkill -f "$S/"
cat "$B.summary" "$S.summary" 2>/dev/null
