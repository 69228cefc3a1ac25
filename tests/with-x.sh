#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own: Xvfb picks a free display number itself
# (-displayfd) and tells it, so launches side by side never race for a number. The server
# stops however the command ends; the command's exit status is passed on.
#
#   sh tests/with-x.sh [--screen WxHxD] [--wm] [--] COMMAND [ARGUMENT...]
#
#   --screen WxHxD  the screen, 1024x768x24 unless given
#   --wm            openbox manages the windows (its files go to a scratch folder)
#
# A private D-Bus session (for an accessibility bus, say) goes inside, so that the bus and
# what it starts end before the X server does:
#
#   sh tests/with-x.sh -- dbus-run-session -- COMMAND [ARGUMENT...]
set -eu

screen=1024x768x24
wm=""
while [ $# -gt 0 ]; do
    case "$1" in
    --screen) screen="$2"; shift 2 ;;
    --wm) wm=openbox; shift ;;
    --) shift; break ;;
    -*) echo "with-x.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: with-x.sh [--screen WxHxD] [--wm] [--] COMMAND [ARGUMENT...]" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/with-x.XXXXXX")
server=""
manager=""
stop() {
    set +e
    for pid in $manager $server; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap 'status=$?; trap - EXIT; stop; exit $status' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Only holders of the cookie may connect. The server takes every cookie of its file,
# whatever display it names; clients look for their display's number.
XAUTHORITY="$scratch/Xauthority"
export XAUTHORITY
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"

# The server writes its display number and a newline to the pipe once it takes clients; it
# closes the pipe without a number when it cannot start.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp -auth "$XAUTHORITY" \
    3>"$scratch/display" 2>"$scratch/server.log" &
server=$!
display=""
read -r display <"$scratch/display" || true
if [ -z "$display" ]; then
    echo "with-x.sh: Xvfb did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
fi
DISPLAY=":$display"
export DISPLAY
xauth -q add "$DISPLAY" . "$cookie"

if [ -n "$wm" ]; then
    # Openbox keeps its session and cache files under the scratch folder, not in a home.
    HOME="$scratch" XDG_CONFIG_HOME="$scratch" XDG_CACHE_HOME="$scratch" \
        XDG_DATA_HOME="$scratch" XDG_STATE_HOME="$scratch" \
        openbox --sm-disable >"$scratch/wm.log" 2>&1 &
    manager=$!
    # A window manager announces itself on the root window once it manages the screen.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$manager" 2>/dev/null; then
            echo "with-x.sh: openbox did not start:" >&2
            cat "$scratch/wm.log" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

status=0
"$@" || status=$?
exit "$status"
