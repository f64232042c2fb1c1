#!/usr/bin/env bash
# Runs one fuzz target briefly (arguments: the target, its name, then libFuzzer's).
# A finding would otherwise be left in a build folder that CI throws away: it is
# printed in the log in full, to be kept in fuzz/corpus/<name>/ beside its fix so
# that no later run fails on it again. On a failure the report and the finding come
# first, before the progress lines: a log cut short keeps its head.
set -u
target=$1
name=$2
shift 2
findings=$(mktemp -d)
trap 'rm -rf "$findings"' EXIT
"$target" -artifact_prefix="$findings/" "$@" > "$findings/.log" 2>&1
status=$?
# libFuzzer's progress and its closing dictionary: long, and no help in reading a fault.
progress='^#[0-9]+[[:space:]]|^[[:space:]]NEW_FUNC|^###### |^".*" # Uses: '
if [ "$status" = 0 ]; then
  grep -E -v "$progress" "$findings/.log"
  tail -n 1 "$findings/.log"
  exit 0
fi
# The report is at the end; warnings of earlier inputs may come before it in any number.
grep -E -v "$progress" "$findings/.log" > "$findings/.report"
lines=$(wc -l < "$findings/.report")
echo "== fuzz run of $name failed with status $status; the last of its report ($lines lines):"
tail -n 150 "$findings/.report"
for f in "$findings"/*; do
  [ -f "$f" ] || continue
  size=$(stat -c %s "$f")
  echo "== fuzz finding of $name: $(basename "$f"), $size bytes; keep it as fuzz/corpus/$name/$(basename "$f")"
  if [ "$size" -le 262144 ]; then
    echo "== base64 (base64 -d recovers it):"
    base64 -w 76 "$f"
  else
    echo "== too large to print"
  fi
  echo "== end of finding"
done
echo "== the last progress of $name:"
grep -E "^#[0-9]+[[:space:]]" "$findings/.log" | tail -n 5
exit $status
