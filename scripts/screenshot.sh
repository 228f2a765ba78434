#!/usr/bin/env bash
# Takes a screenshot of the program against the simulator on a virtual 1920x1080 screen.
#   scripts/screenshot.sh default   OUT.png   main panel at its resource size
#   scripts/screenshot.sh maximised OUT.png   main panel maximised
#   scripts/screenshot.sh touch     OUT.png   touch-screen front end
#   scripts/screenshot.sh touch:VIEW OUT.png  touch-screen front end with one view chosen by a
#       tap on its toggle, the window alone (it fills the screen, as the touch screen does);
#       VIEW is one of num, numedit
#       (num with the setpoint and tolerance editors open), graph, para0, para1, para2,
#       calibrate (the offset view), recorder, connect, video (a tap on VIDEO, which runs
#       the video cycle against the simulator), or bars (a tap on the MASTER bar graph)
# Uses the build in build-run (made by scripts/run-demo.sh) or BUILD_DIR; SCREEN=WxH sets the
# virtual screen (default 1920x1080), and QT_SCALE_FACTOR etc. reach the program.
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

# The controls a touch:VIEW shot taps: their centres as the panels lie in the window.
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
        bars) controls="TSDPANEL:GRAPHBarMaster" ;; # a tap on a bar: its legend in words
        # the numeric view with the setpoint and both tolerance editors open
        numedit) controls="TSDPANEL:TTOGG_Num TSDNUMPANEL:NDISPmmSetpoint
                           TSDNUMPANEL:NDISPmmTolPlus TSDNUMPANEL:NDISPmmTolMinus" ;;
        *) echo "unknown view: $view" >&2; exit 2 ;;
    esac
    # Where the taps land is worked out once the window shows, from its size: the panels
    # scale with the window as the toolkit scales them (platform/toolkit/layout.cpp).
    taps="$(echo $controls)"
    mode=touch
fi

. "$root/scripts/simulated-home.sh"
start_simulated_home
case "$mode" in
    maximised) printf '[APPLICATION]\r\nPanel max = 1\r\n\r\n' ;;
    touch) printf '[APPLICATION]\r\nPanel touchscreen = 1\r\n\r\n' ;;
    *) printf '' ;;
esac > "$XDG_CONFIG_HOME/hx-ms-scope/HX-MS-Scope.ini"

if [ -z "$taps" ]; then
    shot="import -window root '$out'"
else
    # The window alone; the taps land through the X server as a finger's would.
    cat > "$work/taps.py" <<'PY'
import sys, xml.etree.ElementTree as ET
# Mirrors the toolkit's layout: a panel scales by the smaller ratio of its size to its form's,
# and the room beyond the scaled form goes to widgets by their anchors.
forms, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
parents = {"TSDPANEL": ("PANEL", (3, 3)), "TSDNUMPANEL": ("TSDPANEL", (10, 6))}
def form(name):
    return ET.parse("%s/%s.ui" % (forms, name)).getroot().find("widget")
def rect(w):
    r = w.find("property[@name='geometry']/rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]
def anchors(w):
    a = {}
    for k in ("growX", "growY", "moveX", "moveY"):
        p = w.find("property[@name='%s']/double" % k)
        a[k] = float(p.text) if p is not None else 0.0
    return a
def place(base, a, size, formSize):
    s = min(size[0] / formSize[0], size[1] / formSize[1])
    rw, rh = size[0] - s * formSize[0], size[1] - s * formSize[1]
    x0, y0 = s * base[0] + a["moveX"] * rw, s * base[1] + a["moveY"] * rh
    return (x0, y0, s * base[2] + a["growX"] * rw, s * base[3] + a["growY"] * rh)
def panelRect(name):  # (x, y, w, h) in window coordinates
    if name == "PANEL":
        return (0, 0, width, height)
    parent, (left, top) = parents[name]
    px, py, pw, ph = panelRect(parent)
    top_widget = form(name)
    fw, fh = rect(top_widget)[2:]
    x, y, w, h = place([left, top, fw, fh], anchors(top_widget), (pw, ph), rect(form(parent))[2:])
    return (px + x, py + y, w, h)
for item in sys.argv[4:]:
    name, control = item.split(":")
    px, py, pw, ph = panelRect(name)
    top_widget = form(name)
    for w in top_widget.iter("widget"):
        if w.get("name") == control:
            x, y, cw, ch = place(rect(w), anchors(w), (pw, ph), rect(top_widget)[2:])
            print("%d %d" % (px + x + cw / 2, py + y + ch / 2))
PY
    shot="win=\$(xdotool search --sync --onlyvisible --pid \$app | tail -1)
    eval \$(xdotool getwindowgeometry --shell \$win)
    python3 '$work/taps.py' '$root/resources/panels' \$WIDTH \$HEIGHT $taps | while read -r x y; do
        xdotool mousemove --window \$win \$x \$y click 1; sleep 1
    done
    sleep 1; import -window \$win '$out'"
fi
xvfb-run -a -s "-screen 0 ${SCREEN:-1920x1080}x24" sh -c "
    openbox >/dev/null 2>&1 & sleep 1
    '$build/shell/hx-ms-scope' & app=\$!
    sleep \${SHOT_DELAY:-5}
    $shot
    kill \$app" 2>/dev/null
echo "$out"
