#!/usr/bin/env bash
# Builds everything: the native libraries, tools and tests (build/native) and the Windows
# installer with its Windows-side tests (build/win). The installer lands in dist/.
# Extra arguments go to both CMake configurations, e.g. -DQUOR_PAYLOAD_DIR=/path/to/files.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/setup.sh"
JOBS=$(nproc)
# The native tree is given the same settings, so that both agree; it uses only some of them (the
# payload, signing and deployment ones are the installer's), so it does not list the others as
# unused.
cmake -S "$ROOT" -B "$ROOT/build/native" --no-warn-unused-cli "$@" >/dev/null
cmake --build "$ROOT/build/native" -j "$JOBS"
# The installer's build runs the native payload name check on the payload it packs.
cmake -S "$ROOT" -B "$ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DQUOR_NATIVE_BUILD_DIR="$ROOT/build/native" "$@" >/dev/null
cmake --build "$ROOT/build/win" -j "$JOBS"
