#!/bin/sh
# Runs ZelvarinBench with the link log on and off, alternating, and prints for each benchmark the median real
# time over all runs and its ratio to the plain socket: the median of the ratios of each run, whose benchmarks
# ran interleaved and so met the same load of the machine.
#   compare-log.sh <path of ZelvarinBench> [rounds, default 7]
set -eu
bench=${1:?path of ZelvarinBench}
rounds=${2:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

i=0
while [ "$i" -lt "$rounds" ]; do
    # The order of the two alternates, so that neither always runs first.
    if [ $((i % 2)) -eq 0 ]; then modes="on off"; else modes="off on"; fi
    for mode in $modes; do
        ZELVARIN_BENCH_LOG=$mode "$bench" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
            --benchmark_format=json --benchmark_out_format=json --benchmark_out="$out/$mode-$i.json" >/dev/null
    done
    i=$((i + 1))
done

python3 - "$out" <<'EOF'
import json, os, statistics, sys
from collections import defaultdict

folder = sys.argv[1]
times = defaultdict(list)   # (mode, benchmark) -> real times in ms
ratios = defaultdict(list)  # (mode, benchmark) -> per-run ratio to the plain socket
for name in sorted(os.listdir(folder)):
    mode = name.split("-")[0]
    runs = defaultdict(list)
    for b in json.load(open(os.path.join(folder, name)))["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        runs[b["run_name"].split("/real_time")[0]].append(b["real_time"])
    plain = statistics.median(runs["PlainSocketQueries"])
    for bench, values in runs.items():
        times[(mode, bench)] += values
        ratios[(mode, bench)].append(statistics.median(values) / plain)

print(f"{'log':4} {'benchmark':28} {'median ms':>10} {'x plain':>8}")
for (mode, bench) in sorted(times):
    print(f"{mode:4} {bench:28} {statistics.median(times[(mode, bench)]):10.2f} "
          f"{statistics.median(ratios[(mode, bench)]):8.2f}")
EOF
