#!/usr/bin/env bash
# Parses with clang every source that ./fuzz.sh compiles, in
# build-clang-sintassi/ (see docs/build-cost.md): a file GCC accepts
# and clang rejects fails here, without building the fuzz entries.
source "$(dirname "$0")/comune.sh"
PACCHETTI+=("${PACCHETTI_CLANG[@]}")
installa_mancanti
controlla_sintassi_clang
