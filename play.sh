#!/usr/bin/env bash
# Installs what is missing, builds Tovalinn and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --play
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVALINN_TESTS=OFF \
    -DTOVALINN_BENCHMARKS=OFF -DTOVALINN_ASSET_TOOLS=OFF >/dev/null
cmake --build build-play --target tovalinn
exec ./build-play/tovalinn
