# Sourced by the screenshot scripts: a throw-away HOME and settings folder whose port 1 is a
# simulator started from "$build". Sets work (the folder) and sim (its process); both go when
# the script ends.
start_simulated_home() {
    work="$(mktemp -d)"
    trap 'kill "${sim:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/hx-ms-scope"
    "$build/simulator/hxms-sim" --link "$work/ttySIM0" > "$work/sim.out" &
    sim=$!
    for _ in $(seq 50); do [ -e "$work/ttySIM0" ] && break; sleep 0.1; done
    printf '[Ports]\r\nCOM1 = %s\r\n\r\n' "$work/ttySIM0" > "$XDG_CONFIG_HOME/hx-ms-scope/ports.ini"
}
