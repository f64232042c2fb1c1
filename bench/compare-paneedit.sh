#!/bin/bash
# Runs the pane-edit benchmark of each build folder given, one after the other, and
# prints its figures side by side: a row for each project and case, a column for each
# build (milliseconds; "-" where a build has no figure).
#
#   bench/compare-paneedit.sh build ../base-cff27cd/build ../base-ad/build
#
# KORVA_PANEEDIT_PROJECTS="0,2" limits the projects (see paneedit_bench.cpp); the
# JSON of each run is kept in $KORVA_COMPARE_OUT (a new temporary folder by default).
# A build older than the benchmark (cff27cd, AD) gets this paneedit_bench.cpp, benchapp.h
# and benchsupport.h copied into its bench/ folder, with the line that links
# paneedit_bench to korva_ui added to its bench/CMakeLists.txt; the benchmark builds
# there as it is. Each case gives "<case>_gap_ms", the longest stretch the window did not
# answer, and "<case>_stalls", the stretches over 150 ms.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 <build-dir>..." >&2
    exit 2
fi

out=${KORVA_COMPARE_OUT:-$(mktemp -d)}
mkdir -p "$out"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

files=()
n=0
for build in "$@"; do
    program="$build/bin/paneedit_bench"
    if [ ! -x "$program" ]; then
        echo "$program: not built (cmake --build $build --target paneedit_bench)" >&2
        exit 1
    fi
    n=$((n + 1))
    json="$out/run$n.json"
    echo "running $program ..." >&2
    start=$(date +%s)
    # One iteration a project: the older builds take seconds for some single steps.
    "$program" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json \
        >"$out/run$n.log" 2>&1 || echo "$program ended with status $? (see $out/run$n.log)" >&2
    echo "  $(($(date +%s) - start)) s" >&2
    files+=("$json")
done

python3 - "$@" -- "${files[@]}" <<'EOF'
import json, sys

args = sys.argv[1:]
split = args.index('--')
builds, files = args[:split], args[split + 1:]
ignore = {'name', 'family_index', 'per_family_instance_index', 'run_name', 'run_type', 'repetitions',
          'repetition_index', 'threads', 'iterations', 'real_time', 'cpu_time', 'time_unit', 'label',
          'error_occurred', 'error_message'}
figures = []
rows = []
for path in files:
    table = {}
    try:
        with open(path) as f:
            runs = json.load(f).get('benchmarks', [])
    except (OSError, ValueError):
        runs = []
    for run in runs:
        project = run.get('label') or run.get('name')
        for key, value in run.items():
            if key in ignore or not isinstance(value, (int, float)):
                continue
            row = (project, key)
            if row not in rows:
                rows.append(row)
            table[row] = value
    figures.append(table)

def shown(value):
    if value is None:
        return '-'
    return '%.0f' % value if abs(value) >= 100 else '%.2f' % value

width = max([len('%s: %s' % r) for r in rows] + [4])
columns = [max(len(b), 10) for b in builds]
print('case'.ljust(width), *[b.rjust(c) for b, c in zip(builds, columns)], sep='  ')
for row in rows:
    print(('%s: %s' % row).ljust(width), *[shown(t.get(row)).rjust(c) for t, c in zip(figures, columns)], sep='  ')
EOF
