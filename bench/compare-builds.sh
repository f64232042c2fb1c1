#!/bin/bash
# Runs every benchmark program of two or more build folders side by side and prints
# each benchmark's figure for each build and its ratio to the first build's.
#
#   bench/compare-builds.sh build ../base-ad/build ../base-cff27cd/build
#
# Each program runs once per build per repeat, the builds taking turns (A B C, then
# B C A, ...), so a machine whose speed drifts weighs on every build alike. A figure
# is the median of its repeats, with the least and the most beside it: a ratio inside
# the spread of the repeats is noise. The time is the benchmark's real time where it
# asks for it (…/real_time, …/manual_time), its CPU time otherwise, in milliseconds;
# counters that end in MiB (peaks, counts) are printed as rows of their own.
#
# Settings (environment):
#   KORVA_COMPARE_PROGRAMS  programs to run, by name (e.g. "compiler_bench poster_bench");
#                           every *_bench every build has, by default
#   KORVA_COMPARE_REPEATS   runs of each program per build (3)
#   KORVA_COMPARE_FILTER    --benchmark_filter for every program (all)
#   KORVA_COMPARE_ARGS      more arguments for every program (e.g. --benchmark_min_time=0.2)
#   KORVA_COMPARE_TIMEOUT   seconds one run may take before it is stopped (1200)
#   KORVA_COMPARE_OUT       folder for each run's JSON and log (a new temporary one)
#   KORVA_COMPARE_PRINT_ONLY=1  runs nothing: prints what KORVA_COMPARE_OUT holds
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <build-dir> <build-dir> [<build-dir>...]" >&2
    exit 2
fi

repeats=${KORVA_COMPARE_REPEATS:-3}
timeout_s=${KORVA_COMPARE_TIMEOUT:-1200}
out=${KORVA_COMPARE_OUT:-$(mktemp -d)}
mkdir -p "$out"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
read -r -a extra <<<"${KORVA_COMPARE_ARGS:-}"
filter=()
if [ -n "${KORVA_COMPARE_FILTER:-}" ]; then
    filter=(--benchmark_filter="$KORVA_COMPARE_FILTER")
fi

builds=("$@")
if [ -n "${KORVA_COMPARE_PROGRAMS:-}" ]; then
    read -r -a programs <<<"$KORVA_COMPARE_PROGRAMS"
else
    programs=()
    for path in "${builds[0]}"/bin/*_bench; do
        name=$(basename "$path")
        every=1
        for build in "${builds[@]}"; do
            [ -x "$build/bin/$name" ] || every=0
        done
        if [ $every = 1 ]; then
            programs+=("$name")
        else
            echo "$name: not in every build, left out" >&2
        fi
    done
fi

count=${#builds[@]}
if [ "${KORVA_COMPARE_PRINT_ONLY:-0}" = 1 ]; then
    programs_to_run=()
else
    programs_to_run=("${programs[@]}")
fi
for program in "${programs_to_run[@]}"; do
    for build in "${builds[@]}"; do
        if [ ! -x "$build/bin/$program" ]; then
            echo "$build/bin/$program: not built (cmake --build $build --target $program)" >&2
            exit 1
        fi
    done
    for ((r = 0; r < repeats; r++)); do
        for ((k = 0; k < count; k++)); do
            b=$(((k + r) % count))
            json="$out/$program.b$b.r$r.json"
            start=$(date +%s)
            timeout "$timeout_s" "${builds[$b]}/bin/$program" --benchmark_format=json \
                --benchmark_out="$json" --benchmark_out_format=json "${filter[@]}" "${extra[@]}" \
                >"$out/$program.b$b.r$r.log" 2>&1 ||
                echo "$program of ${builds[$b]} ended with status $? (see $out/$program.b$b.r$r.log)" >&2
            echo "$program, build $((b + 1)), repeat $((r + 1)): $(($(date +%s) - start)) s" >&2
        done
    done
done

python3 - "$out" "$repeats" "${builds[@]}" -- "${programs[@]}" <<'EOF'
import json, os, statistics, sys

out, repeats = sys.argv[1], int(sys.argv[2])
args = sys.argv[3:]
split = args.index('--')
builds, programs = args[:split], args[split + 1:]
to_ms = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}

rows = []      # (program, benchmark, figure), in the order first seen
values = {}    # row -> build -> [figures]
for program in programs:
    for b in range(len(builds)):
        for r in range(repeats):
            path = os.path.join(out, '%s.b%d.r%d.json' % (program, b, r))
            try:
                with open(path) as f:
                    runs = json.load(f).get('benchmarks', [])
            except (OSError, ValueError):
                continue
            for run in runs:
                if run.get('run_type', 'iteration') != 'iteration' or run.get('error_occurred'):
                    continue
                name = run['name']
                real = name.endswith('/real_time') or name.endswith('/manual_time')
                figures = [('real ms' if real else 'cpu ms',
                            run['real_time' if real else 'cpu_time'] * to_ms.get(run.get('time_unit', 'ns'), 1e-6))]
                figures += [(key, value) for key, value in run.items()
                            if key.endswith('MiB') and isinstance(value, (int, float))]
                for figure, value in figures:
                    row = (program, name, figure)
                    if row not in values:
                        rows.append(row)
                        values[row] = {}
                    values[row].setdefault(b, []).append(value)

def shown(v):
    return '%.0f' % v if abs(v) >= 100 else '%.3g' % v

header = ['benchmark', 'figure'] + ['%s median (min-max)' % b for b in builds] + \
         ['ratio %d/1' % (b + 1) for b in range(1, len(builds))]
table = [header]
for row in rows:
    program, name, figure = row
    line = ['%s %s' % (program, name), figure]
    medians = []
    for b in range(len(builds)):
        got = values[row].get(b)
        if not got:
            line.append('-')
            medians.append(None)
            continue
        m = statistics.median(got)
        medians.append(m)
        line.append('%s (%s-%s)' % (shown(m), shown(min(got)), shown(max(got))))
    for b in range(1, len(builds)):
        if medians[0] and medians[b] is not None:
            line.append('%.2f' % (medians[b] / medians[0]))
        else:
            line.append('-')
    table.append(line)
widths = [max(len(r[c]) for r in table) for c in range(len(header))]
for r in table:
    print('  '.join(cell.ljust(w) if c < 2 else cell.rjust(w) for c, (cell, w) in enumerate(zip(r, widths))))
EOF
