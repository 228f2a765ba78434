#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it against the built-in sensor
# simulator on a pseudo-terminal.
#
# The demo keeps its settings apart from a real installation: it uses its own settings
# folder (build-run/demo-config/hx-ms-scope), whose ports.ini maps port 1 to the simulator.
# Extra arguments go to the simulator, e.g.  scripts/run-demo.sh --family 104 --paced
#
#   scripts/run-demo.sh --check [simulator arguments]
# builds and starts the same way on a virtual X server, waits until the program has connected
# to the simulator and read the sensor's identification, then closes it and reports; CI uses
# it to prove that the run command works on a fresh machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-run}"
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHX_BUILD_TESTS=OFF -DHX_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target hx-ms-scope hxms-sim

export XDG_CONFIG_HOME="$build/demo-config"
config="$XDG_CONFIG_HOME/hx-ms-scope"
mkdir -p "$config"
link="$config/ttySIM0"

simargs=("$@")
[ "$check" -eq 1 ] && simargs+=(--verbose)
"$build/simulator/hxms-sim" --link "$link" "${simargs[@]}" > "$build/sim.out" 2> "$build/sim.log" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
if [ ! -e "$link" ]; then
    echo "The simulator did not start; see $build/sim.out" >&2
    exit 1
fi
printf '[Ports]\r\nCOM1 = %s\r\n\r\n' "$link" > "$config/ports.ini"
echo "Simulated sensor on $(readlink "$link") (port 1)."

app="$build/shell/hx-ms-scope"
if [ "$check" -eq 1 ]; then
    # Not exec: the trap above must still end the simulator.
    "$root/scripts/check-demo.sh" "$app" "$build/sim.log" "$config"
    exit $?
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running on a virtual X server (xvfb-run), where nothing is seen." >&2
    echo "Stop it with Ctrl+C." >&2
    xvfb-run -a -s "-screen 0 1920x1080x24" "$app"
else
    "$app"
fi
