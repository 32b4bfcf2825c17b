#!/usr/bin/env bash
# Builds every reader's fuzz entry with clang's libFuzzer and runs each for a
# short while (FUZZ_SECONDI, default 30) on a copy of its seed corpus.
set -euo pipefail
RADICE="$(cd "$(dirname "$0")" && pwd)"
source "$RADICE/scripts/comune.sh"
installa_clang
B="$RADICE/fuzz-build"
configura_fuzz "$B" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake --build "$B" -j "$COMPILAZIONI"
SECONDI="${FUZZ_SECONDI:-30}"
esito=0
for f in "$B"/fuzz/fuzz_*; do
  n="$(basename "$f")"; n="${n#fuzz_}"
  lavoro="$B/corpus/$n"; mkdir -p "$lavoro"
  # Inputs that crash or hang are kept here, never in the folder fuzz.sh was started from.
  artefatti="$B/artefatti/$n/"; mkdir -p "$artefatti"
  [ -d "$RADICE/fuzz/corpus/$n" ] && cp -n "$RADICE/fuzz/corpus/$n"/* "$lavoro"/ 2>/dev/null || true
  echo "== $n (${SECONDI}s)"
  if ! "$f" "$lavoro" -max_total_time="$SECONDI" -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$artefatti" 2>"$B/$n.log"; then
    echo "FAILED: $n (see $B/$n.log)"; tail -30 "$B/$n.log"; esito=1
  fi
done
exit $esito
