#!/usr/bin/env bash
# Runs a test binary on a private X display of its own, so that tests which
# open, find and close windows can run beside each other without seeing one
# another's windows. Xvfb picks the free display number itself and writes it
# to us; the display ends with the test.
set -euo pipefail
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
read -r number < "$dir/display"
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit $status
