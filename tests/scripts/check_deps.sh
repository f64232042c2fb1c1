#!/usr/bin/env bash
# scripts/deps on a machine that has everything (as after scripts/test's own run of it),
# started by a user who is not root: it finds nothing missing and leaves apt alone. A
# name nothing installed answers to is still named. apt-get is a stand-in that fails
# loudly, and each case runs a copy of the script with its names in front of the list.
set -u
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin"
cat > "$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get called: $*" >&2
exit 97
FAKE
chmod 755 "$work/bin/apt-get"

# As root, the cases run as nobody; anyone else is already not root.
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

failed=0
# expect: "ok" (exit 0, nothing printed) or "missing:<name>" (exit 1, the name in the message).
check() {
  local label=$1 extra=$2 expect=$3 copy out status
  copy="$work/deps-$label"
  sed "s/^pkgs=(/pkgs=($extra /" "$deps" > "$copy"
  chmod 644 "$copy"
  out=$(cd "$work" && env PATH="$work/bin:$PATH" "${as_user[@]}" bash "$copy" 2>&1)
  status=$?
  if grep -q 'apt-get called' <<<"$out"; then
    echo "$label: apt-get was run: $out"
    failed=1
  elif [ "$expect" = ok ] && { [ "$status" != 0 ] || [ -n "$out" ]; }; then
    echo "$label: exit $status, expected a quiet success: $out"
    failed=1
  elif [ "$expect" != ok ] && { [ "$status" != 1 ] || ! grep -q "missing packages: ${expect#missing:} " <<<"$out"; }; then
    echo "$label: exit $status, expected ${expect#missing:} named as missing: $out"
    failed=1
  fi
}

check as-shipped "" ok
# The old name of the serial port headers, which their package now provides.
check provided-name "libqt6serialport6-dev" ok
check not-installed "korva-no-such-package" missing:korva-no-such-package
[ "$failed" = 0 ] && echo "deps: nothing missing, apt not run"
exit $failed
