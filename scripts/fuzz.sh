#!/usr/bin/env bash
# Fuzzes the kit's parsers (XML reader, attribute lists, image descriptions, html-style text),
# the builder with the layout pass and painting (a whole layout from bytes), and html-style text
# layout with wrapping, with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer. Each target is built
# straight from its kit/core sources into build/fuzz/.
# By hand, each target explores for FUZZ_SECONDS (default 20) on a corpus in build/fuzz/corpus/
# that grows from run to run. With FUZZ_RUNS=N (as the test command runs it), each tries N inputs
# from a fixed random seed on a fresh copy of the committed seeds: every such run tries the same
# inputs, so it passes or fails the same way each time, and a finding is found again by the next.
# Exits non-zero on the first finding; the crashing input is left in build/fuzz/artifacts/.
# Usage: scripts/fuzz.sh [target...]
#   (targets: xml attribute_list image_desc html_text layout html_layout)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/build/fuzz"
FUZZ_DIR="$ROOT/tests/kit/fuzz"
SECONDS_EACH=${FUZZ_SECONDS:-20}
CXXFLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
          -I"$ROOT")

# Sources of each target besides its *_fuzz.cpp (base/utf8.cpp also serves the UTF-8 input decoding).
declare -A SOURCES=(
  [xml]="kit/core/xml.cpp base/utf8.cpp"
  [attribute_list]="kit/core/values.cpp kit/core/xml.cpp base/utf8.cpp"
  [image_desc]="kit/core/image_desc.cpp kit/core/values.cpp kit/core/xml.cpp base/utf8.cpp"
  [html_text]="kit/core/html_text.cpp kit/core/values.cpp kit/core/xml.cpp base/utf8.cpp"
  [layout]="kit/core/*.cpp base/*.cpp"
  [html_layout]="kit/core/*.cpp base/*.cpp"
)
declare -A LIBS=([layout]="-lminizip -lz -lunibreak" [html_layout]="-lminizip -lz -lunibreak")
declare -A DICTS=([xml]=xml.dict [attribute_list]=text.dict [image_desc]=text.dict [html_text]=text.dict
                  [layout]=xml.dict [html_layout]=text.dict)
# Seeds shared with another target's corpus.
declare -A SEEDS=([layout]="xml layout")

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(xml attribute_list image_desc html_text layout html_layout)

mkdir -p "$OUT/artifacts"
for t in "${targets[@]}"; do
  [ -n "${SOURCES[$t]:-}" ] || { echo "fuzz: unknown target $t" >&2; exit 2; }
  srcs=()
  for s in ${SOURCES[$t]}; do srcs+=("$ROOT"/$s); done
  echo "fuzz: building $t" >&2
  # shellcheck disable=SC2086  # LIBS holds several words
  clang++ "${CXXFLAGS[@]}" "$FUZZ_DIR/${t}_fuzz.cpp" "${srcs[@]}" ${LIBS[$t]:-} -o "$OUT/${t}_fuzz"

  # Work on a copy of the committed seeds, so what the fuzzer adds stays out of the sources.
  if [ -n "${FUZZ_RUNS:-}" ]; then
    corpus="$OUT/corpus-fixed/$t"
    rm -rf "$corpus"
    budget=(-runs="$FUZZ_RUNS" -seed=1)
    what="$FUZZ_RUNS inputs"
  else
    corpus="$OUT/corpus/$t"
    budget=(-max_total_time="$SECONDS_EACH")
    what="${SECONDS_EACH}s"
  fi
  mkdir -p "$corpus"
  for seeds in ${SEEDS[$t]:-$t}; do
    cp -n "$FUZZ_DIR/corpus/$seeds/"* "$corpus/" 2>/dev/null || true
  done

  echo "fuzz: running $t for $what" >&2
  if ! "$OUT/${t}_fuzz" "${budget[@]}" -max_len=8192 -timeout=10 \
       -dict="$FUZZ_DIR/${DICTS[$t]}" -artifact_prefix="$OUT/artifacts/${t}-" \
       -print_final_stats=1 "$corpus" 2>"$OUT/${t}.log"; then
    tail -n 40 "$OUT/${t}.log" >&2
    echo "fuzz: FINDING in $t (log: $OUT/${t}.log)" >&2
    exit 1
  fi
  grep -E "stat::number_of_executed_units|cov:" "$OUT/${t}.log" | tail -n 2 >&2 || true
done
echo "fuzz: no findings" >&2
