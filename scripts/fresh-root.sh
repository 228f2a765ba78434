#!/usr/bin/env bash
# Runs a command of the project on a fresh Debian 12, as a new machine would see it: a minimal
# root made with debootstrap (kept as a pristine tarball under /var/tmp and unpacked anew for
# every run), holding a clean clone of the committed HEAD, nothing installed by hand.
#   scripts/fresh-root.sh 'scripts/test.sh && scripts/run-demo.sh --check'
#   FRESH_ROOT_COPY="a.deb" scripts/fresh-root.sh 'scripts/package-check.sh /tmp/a.deb'
# Needs root and Debian's package mirror; the first run takes a few minutes longer
# (debootstrap). Downloaded packages are cached between runs, installed ones are not.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
cmd="${1:-scripts/test.sh}"
cache="${FRESH_ROOT_CACHE:-/var/tmp/fresh-debian}"
base="$cache/bookworm-minbase.tar"

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root: needs root (debootstrap, chroot, mounts)" >&2
    exit 1
fi
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list)
fi
mirror="${mirror:-http://deb.debian.org/debian}"

mkdir -p "$cache"
if [ ! -f "$base" ]; then
    command -v debootstrap >/dev/null || { apt-get update -q && apt-get install -y -q debootstrap; }
    tmp=$(mktemp -d "$cache/mk.XXXX")
    if ! debootstrap --variant=minbase bookworm "$tmp" "$mirror" >"$cache/debootstrap.log" 2>&1; then
        tail -5 "$cache/debootstrap.log" >&2
        rm -rf --one-file-system "$tmp"
        exit 1
    fi
    tar -C "$tmp" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf --one-file-system "$tmp"
fi

root=$(mktemp -d "$cache/run.XXXX")
cleanup() {
    for m in dev/pts proc sys var/cache/apt/archives; do umount -l "$root/$m" 2>/dev/null || true; done
    if awk '{print $2}' /proc/mounts | grep -q "^$root/"; then
        echo "fresh-root: left $root (still mounted)" >&2
    else
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# A /dev of its own: the nodes a build needs and a private devpts for pseudo-terminals.
mkdir -p "$root/dev/pts" "$root/dev/shm" "$root/proc" "$root/sys"
for n in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$n"
    rm -f "$root/dev/$name"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
done
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
rm -f "$root/dev/ptmx" && ln -s pts/ptmx "$root/dev/ptmx"
chmod 1777 "$root/dev/shm"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"

# Only the downloads are kept between runs.
mkdir -p "$cache/apt-archives/partial" "$root/var/cache/apt/archives"
mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
printf 'Binary::apt::APT::Keep-Downloaded-Packages "true";\nAPT::Sandbox::User "root";\n' \
    >"$root/etc/apt/apt.conf.d/01keep"

git clone -q "$src" "$root/src"
# Files the command needs from outside the clone (FRESH_ROOT_COPY, space-separated) go to /tmp.
for f in ${FRESH_ROOT_COPY:-}; do cp "$f" "$root/tmp/"; done
echo "== fresh Debian 12 ($(git -C "$src" rev-parse --short HEAD)): $cmd"
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CI=true \
    bash -c "cd /src && $cmd"
