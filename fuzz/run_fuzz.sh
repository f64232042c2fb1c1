#!/usr/bin/env bash
# Runs one fuzz target briefly (arguments: the target, its name, then libFuzzer's).
# A finding would otherwise be left in a build folder that CI throws away: it is
# printed in the log in full, to be kept in fuzz/corpus/<name>/ beside its fix so
# that no later run fails on it again.
set -u
target=$1
name=$2
shift 2
findings=$(mktemp -d)
trap 'rm -rf "$findings"' EXIT
"$target" -artifact_prefix="$findings/" "$@"
status=$?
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
exit $status
