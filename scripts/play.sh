#!/usr/bin/env bash
# Installs the dependencies, builds the game and starts it: in a window when there is a
# display, otherwise headless. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "no display found: running the game headless (no window); press Ctrl+C to stop it" >&2
  exec ./build/app/halvoreth --headless "$@"
fi
exec ./build/app/halvoreth "$@"
