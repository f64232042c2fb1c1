#!/usr/bin/env bash
# The fuzz runner keeps a finding in the log: a stand-in target that "finds" one.
set -u
here=$(cd "$(dirname "$0")" && pwd)
fake=$(mktemp)
trap 'rm -f "$fake"' EXIT
cat > "$fake" <<'FAKE'
#!/usr/bin/env bash
prefix=${1#-artifact_prefix=}
for i in $(seq 1 500); do echo "#$i	NEW    cov: $i"; done
echo "==1==ERROR: AddressSanitizer: the report" >&2
printf 'ab\001|mc|' > "${prefix}crash-1234"
exit 77
FAKE
chmod +x "$fake"
out=$(bash "$here/run_fuzz.sh" "$fake" demo_fuzz -max_total_time=1)
status=$?
[ "$status" = 77 ] || { echo "exit status $status, not the target's"; exit 1; }
grep -q 'keep it as fuzz/corpus/demo_fuzz/crash-1234' <<<"$out" || { echo "no name in: $out"; exit 1; }
[ "$(sed -n '/^== base64/,/^== end/p' <<<"$out" | sed '1d;$d' | base64 -d)" = "$(printf 'ab\001|mc|')" ] ||
  { echo "bytes not recovered from: $out"; exit 1; }
# A log cut after its head still shows the report and the finding.
head -n 20 <<<"$out" | grep -q 'ERROR: AddressSanitizer: the report' || { echo "report not first in: $out"; exit 1; }
head -n 20 <<<"$out" | grep -q '^== end of finding' || { echo "finding not first in: $out"; exit 1; }
echo "finding kept in the log"
