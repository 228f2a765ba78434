#!/usr/bin/env bash
# Inside a fresh Debian 12 root (see scripts/ci-package.sh): installs the Debian package with
# apt, so that apt must find every dependency it names in Debian's archive, then runs the
# installed program and simulator.
#   scripts/package-check.sh PACKAGE.deb
set -euo pipefail
deb="$1"
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "$deb" >/tmp/apt.log 2>&1 ||
    { tail -20 /tmp/apt.log; exit 1; }
test -f /usr/share/applications/org.hxms.Scope.desktop
test -f /usr/share/icons/hicolor/scalable/apps/org.hxms.Scope.svg
hx-ms-scope --version
hxms-sim --help | head -1
# A short simulator run: it makes its pseudo-terminal, names it, and serves it until stopped.
hxms-sim --link /tmp/hxms-tty >/tmp/sim.out &
sim=$!
for _ in $(seq 100); do [ -e /tmp/hxms-tty ] && break; sleep 0.1; done
test -c "$(readlink -f /tmp/hxms-tty)"
echo "simulator serves $(head -1 /tmp/sim.out)"
kill "$sim" && wait "$sim" || true
