#!/usr/bin/env bash
# Takes a screenshot of the program against the simulator on a virtual 1920x1080 screen.
#   scripts/screenshot.sh default   OUT.png   main panel at its resource size
#   scripts/screenshot.sh maximised OUT.png   main panel maximised
#   scripts/screenshot.sh touch     OUT.png   touch-screen front end
# Uses the build in build-run (made by scripts/run-demo.sh) or BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-run}"
mode="${1:-default}"
out="$(realpath -m "${2:-$root/screenshot-$mode.png}")"

# ImageMagick takes the picture; openbox is a window manager, without which a virtual
# screen cannot maximise a window.
if ! command -v import >/dev/null || ! command -v openbox >/dev/null; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -q --no-install-recommends imagemagick openbox
fi

work="$(mktemp -d)"
trap 'kill "${sim:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/hx-ms-scope"
"$build/simulator/hxms-sim" --link "$work/ttySIM0" > "$work/sim.out" &
sim=$!
for _ in $(seq 50); do [ -e "$work/ttySIM0" ] && break; sleep 0.1; done
printf '[Ports]\r\nCOM1 = %s\r\n\r\n' "$work/ttySIM0" > "$XDG_CONFIG_HOME/hx-ms-scope/ports.ini"
case "$mode" in
    maximised) printf '[APPLICATION]\r\nPanel max = 1\r\n\r\n' ;;
    touch) printf '[APPLICATION]\r\nPanel touchscreen = 1\r\n\r\n' ;;
    *) printf '' ;;
esac > "$XDG_CONFIG_HOME/hx-ms-scope/HX-MS-Scope.ini"

xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "
    openbox >/dev/null 2>&1 & sleep 1
    '$build/shell/hx-ms-scope' & app=\$!
    sleep \${SHOT_DELAY:-5}
    import -window root '$out'
    kill \$app" 2>/dev/null
echo "$out"
