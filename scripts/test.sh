#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test: the release build first, then the
# Debug build under AddressSanitizer and UndefinedBehaviorSanitizer (HV_SKIP_ASAN=1 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300)
if [ "${HV_SKIP_ASAN:-0}" != "1" ]; then
  ./scripts/build.sh asan
  # The whole school day (eight game hours of frames) is played by the release stage; unoptimised
  # under the sanitizers it would take many minutes for no extra coverage of its code paths.
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)" --timeout 600 -L unit -E '^SchoolDay\.')
fi
