#!/usr/bin/env bash
# The whole vormid-cli fill process against the floor (fill_floor: read, inflate the changed
# parts, deflate them with zlib level 6 on one core, write the same safe way), in turns, on
# the documents of bench_fill; start-up and exit included. Wall times are medians of RUNS
# pairs, the ratio the median of the pairs' ratios; peak memory is the maximum resident size
# (/usr/bin/time -v) of one more run.
#
#   bench/compare_fill.sh BUILD_FOLDER [RUNS]     (a Release build with -DVORMID_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?usage: compare_fill.sh BUILD_FOLDER [RUNS]}" && pwd)
runs=${2:-11}
cli=$build/src/cli/vormid-cli
floor=$build/bench/fill_floor
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/bench_fill" --generate "$dir" >"$dir/documents"

values=()
for k in $(seq 1 50); do values+=("Значение поля №$k"); done

# Wall time of one run, in milliseconds.
millis() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak() { /usr/bin/time -f %M -o "$dir/peak" "$@" >/dev/null && cat "$dir/peak"; }

printf '%-12s %9s %12s %12s %10s %12s %10s\n' document "xml MB" "fill ms" "floor ms" fill/floor "fill peak MB" peak/xml
while read -r document bytes; do
  name=$(basename "$document" .docx)
  # The same fifty values for every document (the page has twenty anchors of them), over the
  # output of the run before.
  fill=("$cli" fill --overwrite --allow-missing "$document" "$dir/out.docx" "${values[@]}")
  base=("$floor" "$document" "$dir/floor.docx" word/document.xml word/header1.xml)
  "${fill[@]}" && "${base[@]}" # warm the caches
  : >"$dir/fill" && : >"$dir/floor" && : >"$dir/ratio"
  for ((i = 0; i < runs; i++)); do
    a=$(millis "${fill[@]}")
    b=$(millis "${base[@]}")
    echo "$a" >>"$dir/fill"
    echo "$b" >>"$dir/floor"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$dir/ratio"
  done
  kb=$(peak "${fill[@]}")
  awk -v n="$name" -v x="$bytes" -v f="$(median <"$dir/fill")" -v b="$(median <"$dir/floor")" -v r="$(median <"$dir/ratio")" -v k="$kb" \
    'BEGIN { printf "%-12s %9.1f %12.1f %12.1f %10.2f %12.1f %10.2f\n", n, x / 1048576, f / 1000, b / 1000, r, k / 1024, k * 1024 / x }'
done <"$dir/documents"
