#!/usr/bin/env bash
# Builds the Debian package (Release, without tests and benchmarks) and installs it into a
# fresh Debian 12 root with apt, as on an operator's machine: apt must find every dependency
# the package names in Debian's archive. Then runs the installed simulator and program there.
#   BUILD_DIR  build folder (default: build-package)
# Needs root, debootstrap (installed when missing) and Debian's package mirror. The minimal
# root is made once and kept as a tarball under /var/tmp/fresh-debian, with the downloaded
# packages, so later runs only unpack it.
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

# ---- a fresh Debian 12 root -----------------------------------------------------------------
cache=/var/tmp/fresh-debian
base=$cache/bookworm-minbase.tar
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)}
mirror=${mirror:-http://deb.debian.org/debian}
mkdir -p "$cache"
if [ ! -f "$base" ]; then
    command -v debootstrap >/dev/null || {
        apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
    }
    tmp=$(mktemp -d "$cache/mk.XXXX")
    debootstrap --variant=minbase bookworm "$tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -5 "$cache/debootstrap.log"; exit 1; }
    # another run may be making the same tarball: the rename makes whichever finishes whole
    tar -C "$tmp" -cf "$base.$$" . && mv -f "$base.$$" "$base"
    rm -rf --one-file-system "$tmp"
fi

root=$(mktemp -d "$cache/package.XXXX")
cleanup() {
    for m in dev/pts proc sys var/cache/apt/archives; do
        umount -l "$root/$m" 2>/dev/null || true
    done
    if ! awk '{print $2}' /proc/mounts | grep -q "^$root/"; then
        rm -rf --one-file-system "$root"
    else
        echo "left $root (still mounted)" >&2
    fi
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# a /dev of its own with a private devpts, so that the simulator can make its pseudo-terminal
mkdir -p "$root/dev/pts" "$root/proc" "$root/sys"
for n in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name maj min <<<"$n"
    rm -f "$root/dev/$name"
    mknod -m 666 "$root/dev/$name" c "$maj" "$min"
done
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
rm -f "$root/dev/ptmx" && ln -s pts/ptmx "$root/dev/ptmx"
mkdir -p "$root/dev/shm" && chmod 1777 "$root/dev/shm"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
# downloaded packages are kept between runs; nothing installed is
mkdir -p "$cache/apt-archives/partial" "$root/var/cache/apt/archives"
mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
printf 'Binary::apt::APT::Keep-Downloaded-Packages "true";\nAPT::Sandbox::User "root";\n' \
    >"$root/etc/apt/apt.conf.d/01keep"
cp "$deb" "$root/tmp/"

echo "== fresh Debian 12: install $(basename "$deb") and run it"
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    bash -euo pipefail -c '
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "/tmp/$1" >/tmp/apt.log 2>&1 ||
    { tail -20 /tmp/apt.log; exit 1; }
test -f /usr/share/applications/org.hxms.Scope.desktop
test -f /usr/share/icons/hicolor/scalable/apps/org.hxms.Scope.svg
hx-ms-scope --version
hxms-sim --help | head -1
# a short simulator run: it makes its pseudo-terminal, names it, and serves it until stopped
hxms-sim --link /tmp/hxms-tty >/tmp/sim.out &
sim=$!
for _ in $(seq 100); do [ -e /tmp/hxms-tty ] && break; sleep 0.1; done
test -c "$(readlink -f /tmp/hxms-tty)"
echo "simulator serves $(head -1 /tmp/sim.out)"
kill "$sim" && wait "$sim" || true
' package-check "$(basename "$deb")"
echo "== package installs and runs on a fresh Debian 12"
