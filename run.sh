#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool against the simulated
# ECU (bin/VirUzo.ini selects it).
source "$(dirname "$0")/scripts/comune.sh"
# The tool opens a window: without a display it could only abort once built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all empty); the tool needs one." >&2
    echo "On a machine without a screen run it under Xvfb:  xvfb-run -a ./run.sh" >&2
    exit 1
fi
# clang compiles a new build folder, as test.sh's (scripts/comune.sh).
PACCHETTI+=("${PACCHETTI_CLANG[@]}")
installa_mancanti
costruisci mondaro VirUzo CentralinaSimulata dist immaginifw schermate
cd "$BUILD/dist/bin"
exec ./mondaro "$@"
