#!/usr/bin/env bash
# Times ./test.sh as CI may run it: a fresh clone of this repository's
# committed HEAD, pinned to two cores that two CPU-bound processes load too.
#   scripts/misura_carico.sh [folder of the clone] [cores] [commit]
# defaults /tmp/misura-carico, 6,7 and HEAD (another commit, e.g. the one
# before a change, gives the figure to set beside it, measured side by side on
# other cores at the same time). The clone's folder is deleted first;
# the report (the load before and after, the time, the exit status) ends the
# output, and the whole output is kept in <folder>.log.
set -uo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLONE="${1:-/tmp/misura-carico}"
CORE="${2:-6,7}"
rm -rf "$CLONE"
COMMIT="${3:-HEAD}"
git clone -q "$RADICE" "$CLONE" || exit 1
git -C "$CLONE" checkout -q "$(git -C "$RADICE" rev-parse "$COMMIT")" || exit 1

bruciatori=()
fine() { ((${#bruciatori[@]})) && kill "${bruciatori[@]}" 2>/dev/null; }
trap fine EXIT
for _ in 1 2; do
    taskset -c "$CORE" sh -c 'while :; do :; done' &
    bruciatori+=($!)
done

prima="$(uptime)"
inizio=$(date +%s)
(cd "$CLONE" && taskset -c "$CORE" ./test.sh) >"$CLONE.log" 2>&1
esito=$?
termine=$(date +%s)
echo "commit $(git -C "$CLONE" rev-parse --short HEAD); cores $CORE ($(taskset -c "$CORE" nproc) as nproc sees them), two CPU-bound processes on them"
echo "load before: ${prima##*load average: }; after: $(uptime | sed 's/.*load average: //')"
echo "./test.sh: $(( (termine - inizio) / 60 )) min $(( (termine - inizio) % 60 )) s, exit $esito (output: $CLONE.log)"
grep -E "tests passed|Total Test time|^test.sh: " "$CLONE.log"
exit $esito
