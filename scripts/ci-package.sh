#!/usr/bin/env bash
# Builds the Debian package (Release, without tests and benchmarks) and installs it into a
# fresh Debian 12 root with apt, as on an operator's machine: apt must find every dependency
# the package names in Debian's archive. Then runs the installed simulator and program there.
#   BUILD_DIR  build folder (default: build-package)
# Needs root, debootstrap (installed when missing) and Debian's package mirror; the fresh root
# is made by scripts/fresh-root.sh, and the check inside it is scripts/package-check.sh.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$src/build-package}"

"$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DHX_BUILD_TESTS=OFF -DHX_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/hx-ms-scope_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/hx-ms-scope_*.deb)
echo "== built $(basename "$deb")"
dpkg-deb --field "$deb" Depends

FRESH_ROOT_COPY="$deb" "$src/scripts/fresh-root.sh" "scripts/package-check.sh /tmp/$(basename "$deb")"
echo "== package installs and runs on a fresh Debian 12"
