#!/usr/bin/env bash
# Times two fresh clones' ./test.sh run at once on six cores that other work
# overloads: stress-ng's CPU and memory workers and clean builds in a loop,
# all pinned to the same cores.
#   scripts/misura_sovraccarico.sh [folder] [cpu workers] [vm workers] [build loops] [cores]
# defaults /tmp/sovraccarico, 24, 4, 2 and 0-5; 0 workers of a kind starts
# none of them (stress-ng itself would take 0 for one a core). For example
#   scripts/misura_sovraccarico.sh /tmp/s24 24 4 2   stress-ng --cpu 24 --vm 4, two build loops
#   scripts/misura_sovraccarico.sh /tmp/s60 60 0 0   stress-ng --cpu 60 alone
#   scripts/misura_sovraccarico.sh /tmp/s60 60 4 2   --cpu 60 beside --vm 4 and the two loops
# Each build loop builds a clone of its own with -j4, the second one
# sanitized. The clones are of this repository's committed HEAD. The load
# (1, 5 and 15 minutes) is sampled every 30 s into <folder>/carico.log; the
# report ends the output: each clone's exit status and time, the load's
# lowest, middle and highest sample and how many were 80 or more, any
# process of the clones' tests still running once both have ended, and any
# test folder (/tmp/mondaro-test-<pid>-*) whose process is gone. Needs stress-ng.
set -uo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-/tmp/sovraccarico}"
CPU="${2:-24}"
VM="${3:-4}"
CICLI="${4:-2}"
CORE="${5:-0-5}"
command -v stress-ng >/dev/null || { echo "stress-ng is not installed" >&2; exit 1; }
COMMIT=$(git -C "$RADICE" rev-parse HEAD)
rm -rf "$OUT"
mkdir -p "$OUT"
for d in c1 c2 b1 b2; do
    git clone -q "$RADICE" "$OUT/$d" && git -C "$OUT/$d" checkout -q "$COMMIT" || exit 1
done

gruppi=()
fine() { for g in "${gruppi[@]}"; do kill -TERM -- "-$g" 2>/dev/null; done; }
trap fine EXIT
set -m
stress=()
((CPU > 0)) && stress+=(--cpu "$CPU")
((VM > 0)) && stress+=(--vm "$VM" --vm-bytes 1G)
if ((${#stress[@]} > 0)); then
    taskset -c "$CORE" stress-ng "${stress[@]}" --timeout 180m >"$OUT/stress.log" 2>&1 &
    gruppi+=($!)
fi
for ((i = 1; i <= CICLI; i++)); do
    opzioni=(-DMONDARO_BENCH=OFF)
    ((i == 2)) && opzioni+=(-DMONDARO_SANITIZZATORI=ON)
    (while :; do
        rm -rf "$OUT/b$i/bl"
        taskset -c "$CORE" cmake -S "$OUT/b$i" -B "$OUT/b$i/bl" -G Ninja "${opzioni[@]}" >/dev/null 2>&1 &&
            taskset -c "$CORE" cmake --build "$OUT/b$i/bl" -j4 >/dev/null 2>&1
    done) &
    gruppi+=($!)
done
(while :; do
    echo "$(date +%T) $(cut -d' ' -f1-3 /proc/loadavg)"
    sleep 30
done) >"$OUT/carico.log" &
gruppi+=($!)
sleep 60
for c in c1 c2; do
    (cd "$OUT/$c" && inizio=$SECONDS && taskset -c "$CORE" ./test.sh >"$OUT/$c.log" 2>&1
        echo "$c: exit $? in $(((SECONDS - inizio) / 60)) min $(((SECONDS - inizio) % 60)) s" >"$OUT/$c.esito") &
    clone[${c#c}]=$!
done
set +m
wait "${clone[1]}" "${clone[2]}"
fine
gruppi=()
sleep 5
cat "$OUT/c1.esito" "$OUT/c2.esito"
grep -h -E "tests passed|tests failed" "$OUT/c1.log" "$OUT/c2.log"
awk '{ print $2 }' "$OUT/carico.log" | sort -n | awk '{ v[NR] = $1; if ($1 >= 80) a++ }
    END { printf "load: lowest %s, middle %s, highest %s; 80 or more in %d of %d samples\n", v[1], v[int((NR + 1) / 2)], v[NR], a, NR }'
rimasti=$(pgrep -f "$OUT/c[12]/|/tmp/mondaro-test-" | wc -l)
echo "processes of the clones' tests left running: $rimasti"
orfane=0
for d in /tmp/mondaro-test-*; do
    [[ -d $d ]] || continue
    p=${d#/tmp/mondaro-test-}
    p=${p%%-*}
    [[ $p =~ ^[0-9]+$ && ! -d /proc/$p ]] && orfane=$((orfane + 1))
done
echo "test folders left by processes gone: $orfane"
