#!/usr/bin/env bash
# Runs the game in a window under a virtual X server with Mesa's software renderer: 120 frames
# of the render test yard with and without the interface, a screenshot of each, then checks
# the pictures.   window_smoke.sh HALVORETH CHECKER OUTDIR
set -euo pipefail
game=$1 checker=$2 out=$3
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed; skipping the window smoke test"
  exit 77
fi
mkdir -p "$out"
rm -f "$out/with-ui.png" "$out/without-ui.png"
run() {
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --frames 120 --seed 7 --scene "$1" --screenshot "$2" --data-dir "$out/data"
}
run RenderTestScene "$out/with-ui.png"
run RenderTestSceneNoUi "$out/without-ui.png"
"$checker" "$out/with-ui.png" "$out/without-ui.png"
