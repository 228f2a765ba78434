#!/usr/bin/env bash
# Screenshots of the process statistics against the simulator on a virtual screen:
#   scripts/screenshot-stats.sh stats     OUT.png   main panel after TEACH and a RUN, STATS
#                                                   page shown
#   scripts/screenshot-stats.sh recording OUT.png   a demo recording opened through OPEN
#                                                   RECORDING, limits 50.000 +0.010/-0.010 mm
#                                                   typed in, zoomed in by three wheel notches
# Uses the build in build-run (made by scripts/run-demo.sh) or BUILD_DIR; needs xvfb-run,
# openbox, xdotool and ImageMagick (scripts/screenshot.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-run}"
mode="${1:-stats}"
out="$(realpath -m "${2:-$root/screenshot-$mode.png}")"

. "$root/scripts/simulated-home.sh"
start_simulated_home
: > "$XDG_CONFIG_HOME/hx-ms-scope/HX-MS-Scope.ini"

# A demo recording as the recorder writes it: 3000 samples 0.05 s apart, a slow drift with
# noise around the setpoint.
python3 - "$work/DEMO.DAT" <<'PY'
import math, random, sys
random.seed(7)
rows = []
for i in range(3000):
    drift = 6 * math.sin(i / 400.0)
    val = 50000 + int(round(drift + random.gauss(0, 2.5)))
    ma, sl = 4000 + (val - 50000), 6000 - (val - 50000) // 2
    rows.append("%d\t%d\t%d\t2\t2\t%d\t%d\t%d" % (ma, sl, val, 1638 + (val - 50000), 2457, 2048))
head = ["Date:\t12-17-2026", "Time:\t09:30:00", "Time-Increment[s]:\t0.050000",
        "Number of Samples:\t3000", "Setpoint-Value [\xb5m]:\t50000", "Slope-MA [\xb5m/pix]:\t2.441406",
        "Slope-SL [\xb5m/pix]:\t2.441406", "Range-Master [\xb5m]:\t10000", "Range-Slave [\xb5m]:\t10000",
        "MA[\xb5m]\tSL[\xb5m]\tVAL[\xb5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX"]
open(sys.argv[1], "wb").write(("\r\n".join(head + rows) + "\r\n").encode("latin-1"))
PY

case "$mode" in
    stats) steps="
        xdotool mousemove --window \$win 422 231 click 1; sleep 2
        xdotool mousemove --window \$win 422 111 click 1; sleep 4
        xdotool mousemove --window \$win 625 77 click 1; sleep 1
        import -window \$win '$out'" ;;
    recording) steps="
        xdotool mousemove --window \$win 337 77 click 1; sleep 1
        xdotool mousemove --window \$win 306 159 click 1; sleep 2
        xdotool type --delay 20 '$work/DEMO.DAT'; xdotool key Return; sleep 2
        view=\$(xdotool search --sync --onlyvisible --name '^RECORDING\$' | tail -1)
        # Limits for the file, typed as an operator would.
        xdotool mousemove --window \$view 806 367 click 1 key ctrl+a type 50.010
        xdotool key Return; sleep 0.5
        xdotool mousemove --window \$view 806 393 click 1 key ctrl+a type 49.990
        xdotool key Return; sleep 0.5
        xdotool mousemove --window \$view 300 200 click 4 click 4 click 4; sleep 1
        import -window \$view '$out'" ;;
    *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "
    openbox >/dev/null 2>&1 & sleep 1
    '$build/shell/hx-ms-scope' & app=\$!
    sleep \${SHOT_DELAY:-5}
    win=\$(xdotool search --sync --onlyvisible --pid \$app | tail -1)
    $steps
    kill \$app" 2>/dev/null
echo "$out"
