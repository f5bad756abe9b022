#!/usr/bin/env bash
# Runs every benchmark at its smallest size, all at once: each must end with status 0 and print its result
# lines. The figures are not judged; this only shows that a benchmark still runs. The arguments are the
# benchmarks' executables.
set -uo pipefail
unset QV_BENCH_DATA
declare -A sizes=(
  [bench-backup]="200 1024 1"
  [bench-cms]="1"
  [bench-doclist]="1000 1"
  [bench-incoming]="3 --large 1"
  [bench-open]="1 2 0"
  [bench-render2020]="10 1 10 75"
  [bench-store]="20 2048"
)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
declare -A pids
for program in "$@"; do
  name=$(basename "$program")
  if [ -z "${sizes[$name]+set}" ]; then
    echo "$name: no smallest size is known for it" >&2
    failed=1
    continue
  fi
  # shellcheck disable=SC2086
  timeout -s KILL 240 "$program" ${sizes[$name]} >"$out/$name" 2>&1 &
  pids[$name]=$!
done
for name in "${!pids[@]}"; do
  wait "${pids[$name]}"
  status=$?
  lines=$(grep -c '^BENCH ' "$out/$name")
  echo "$name ${sizes[$name]}: status $status, $lines result lines"
  if [ "$status" -ne 0 ] || [ "$lines" -eq 0 ]; then
    tail -n 20 "$out/$name" | sed "s/^/  $name: /" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "every benchmark ran"
exit "$failed"
