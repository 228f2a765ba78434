#!/usr/bin/env bash
# Takes a screenshot of the program against the simulator on a virtual 1920x1080 screen.
#   scripts/screenshot.sh default   OUT.png   main panel at its resource size
#   scripts/screenshot.sh maximised OUT.png   main panel maximised
#   scripts/screenshot.sh touch     OUT.png   touch-screen front end
#   scripts/screenshot.sh touch:VIEW OUT.png  touch-screen front end with one view chosen by a
#       tap on its toggle, the window alone at its resource size; VIEW is one of num, numedit
#       (num with the setpoint and tolerance editors open), graph, para0, para1, para2,
#       calibrate (the offset view), recorder, connect, or video (a tap on VIDEO, which runs
#       the video cycle against the simulator)
# Uses the build in build-run (made by scripts/run-demo.sh) or BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-run}"
mode="${1:-default}"
out="$(realpath -m "${2:-$root/screenshot-${mode/:/-}.png}")"

# ImageMagick takes the picture; openbox is a window manager, without which a virtual
# screen cannot maximise a window.
# xdotool taps the view toggles of the touch-screen modes.
if ! command -v import >/dev/null || ! command -v openbox >/dev/null ||
    ! command -v xdotool >/dev/null; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -q --no-install-recommends imagemagick openbox xdotool
fi

# The controls a touch:VIEW shot taps, and where: their centres in the forms, TSDPANEL lying
# 3 px into the main window and the numeric view 10, 6 px into TSDPANEL.
view="${mode#touch:}"
taps=""
if [ "$view" != "$mode" ]; then
    case "$view" in
        num) controls="TSDPANEL:TTOGG_Num" ;; graph) controls="TSDPANEL:TTOGG_Graph" ;;
        para0) controls="TSDPANEL:TTOGG_Para0" ;; para1) controls="TSDPANEL:TTOGG_Para1" ;;
        para2) controls="TSDPANEL:TTOGG_Para2" ;;
        calibrate) controls="TSDPANEL:TTOGG_Calibrate" ;;
        recorder) controls="TSDPANEL:TTOGG_Recorder" ;;
        connect) controls="TSDPANEL:TTOGG_Connect" ;;
        video) controls="TSDPANEL:BTNVideo" ;;
        # the numeric view with the setpoint and both tolerance editors open
        numedit) controls="TSDPANEL:TTOGG_Num TSDNUMPANEL:NDISPmmSetpoint
                           TSDNUMPANEL:NDISPmmTolPlus TSDNUMPANEL:NDISPmmTolMinus" ;;
        *) echo "unknown view: $view" >&2; exit 2 ;;
    esac
    taps="$(python3 - "$root/resources/panels" $controls <<'PY'
import sys, xml.etree.ElementTree as ET
origin = {"TSDPANEL": (3, 3), "TSDNUMPANEL": (13, 9)}
for item in sys.argv[2:]:
    form, name = item.split(":")
    for w in ET.parse("%s/%s.ui" % (sys.argv[1], form)).iter("widget"):
        if w.get("name") == name:
            r = w.find("property[@name='geometry']/rect")
            x, y, wd, ht = (int(r.find(k).text) for k in ("x", "y", "width", "height"))
            print("%d %d" % (origin[form][0] + x + wd // 2, origin[form][1] + y + ht // 2))
PY
)"
    mode=touch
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

if [ -z "$taps" ]; then
    shot="import -window root '$out'"
else
    # The window alone; the taps land through the X server as a finger's would.
    shot="win=\$(xdotool search --sync --onlyvisible --pid \$app | tail -1)"
    while read -r x y; do
        shot="$shot
    xdotool mousemove --window \$win $x $y click 1; sleep 1"
    done <<< "$taps"
    shot="$shot
    sleep 1; import -window \$win '$out'"
fi
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "
    openbox >/dev/null 2>&1 & sleep 1
    '$build/shell/hx-ms-scope' & app=\$!
    sleep \${SHOT_DELAY:-5}
    $shot
    kill \$app" 2>/dev/null
echo "$out"
