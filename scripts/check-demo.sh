#!/usr/bin/env bash
# The check half of `scripts/run-demo.sh --check`: starts the program on a virtual X server,
# waits until the simulator has answered the last request of the connect sequence (the
# firmware text, request 7), closes the program with SIGTERM (which it handles like the
# window's close button) and checks that it ended normally and wrote its settings.
#   scripts/check-demo.sh APP SIMULATOR_LOG CONFIG_DIR
set -euo pipefail
app="$1"
simlog="$2"
config="$3"
work="$(mktemp -d)"
trap 'kill "$(cat "$work/pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
rm -f "$config/HX-MS-Scope.ini"

xvfb-run -a -s "-screen 0 1920x1080x24" \
    sh -c 'echo $$ > "$1"; exec "$2"' check "$work/pid" "$app" >"$work/app.out" 2>&1 &
runner=$!

connected=0
for _ in $(seq 600); do # up to 60 s: a fresh machine's first start is slow
    if grep -q "request 7 " "$simlog" 2>/dev/null; then
        connected=1
        break
    fi
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
if [ "$connected" -ne 1 ]; then
    echo "check: the program did not connect to the simulator" >&2
    cat "$work/app.out" "$simlog" >&2 || true
    exit 1
fi
sleep 1 # let the program show the result of the connect sequence
kill -TERM "$(cat "$work/pid")"
status=0
wait "$runner" || status=$?
if [ "$status" -ne 0 ]; then
    echo "check: the program ended with status $status" >&2
    cat "$work/app.out" >&2 || true
    exit 1
fi
if [ ! -s "$config/HX-MS-Scope.ini" ]; then
    echo "check: the program closed without writing its settings" >&2
    exit 1
fi
echo "check: the program connected to the simulator ($(grep -c '^hxms-sim: request' "$simlog") requests) and closed normally"
