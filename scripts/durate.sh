#!/usr/bin/env bash
# Writes the durations file of each test executable whose run is split into
# parts, tests/<folder>/durate.tsv, from the times its parts' processes
# recorded (build/durate/, by ./test.sh or ctest; see docs/testing.md): one
# "Suite.Case<TAB>ms" a line, sorted. A case recorded by more than one run
# of a build folder keeps its newest time; given several build folders (as
# many fresh clones' runs), a case keeps the mean of their times: a case's
# time moves by half from one run to the next with what runs beside it.
# Prints each executable's whole time, the figure SECONDI gives in
# tests/CMakeLists.txt.
#   scripts/durate.sh [build folder ...]      (default build/)
set -euo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
(($# > 0)) || set -- "$RADICE/build"
shopt -s nullglob
registri=()
for BUILD in "$@"; do
    trovati=("$BUILD"/durate/*.tsv)
    if ((${#trovati[@]} == 0)); then
        echo "no times recorded in $BUILD/durate/: run ./test.sh (or ctest) first" >&2
        exit 1
    fi
    registri+=("${trovati[@]}")
done
for exe in $(printf '%s\n' "${registri[@]##*/}" | sed 's/\.[0-9]*-[0-9]*\.tsv$//' | sort -u); do
    cartella=${exe#test_}
    cartella=${cartella%_san}
    uscita="$RADICE/tests/$cartella/durate.tsv"
    {
        echo "# Each case's time (ms) in a run of its parts, written by scripts/durate.sh:"
        echo "# the parts' cases are dealt out by these (tests/support/PartiDelRun.h)."
        for BUILD in "$@"; do
            # A folder may have no times of this executable: an `ls` of
            # nothing would list the working folder.
            file=("$BUILD/durate/$exe".*-*.tsv)
            ((${#file[@]} > 0)) || continue
            # Oldest first, so that the last time read of a case is its newest.
            mapfile -t file < <(ls -tr -- "${file[@]}")
            awk -F'\t' 'NF == 2 { t[$1] = $2 } END { for (c in t) print c "\t" t[c] }' "${file[@]}"
        done | awk -F'\t' '{ s[$1] += $2; n[$1]++ } END { for (c in s) printf "%s\t%d\n", c, s[c] / n[c] + 0.5 }' |
            LC_ALL=C sort
    } >"$uscita.nuovo"
    mv "$uscita.nuovo" "$uscita"
    awk -F'\t' -v exe="$exe" -v f="${uscita#"$RADICE"/}" '!/^#/ { n++; s += $2 }
        END { printf "%s: %d cases, %d s in all (%s)\n", exe, n, s / 1000, f }' "$uscita"
done
