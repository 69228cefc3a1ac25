#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The X launcher: two launches side by side each get a display of their own and both servers
# answer at the same time; the command's exit status comes back, a death by a signal
# included; and no server outlives its command.
#
#   sh with-x-test.sh LAUNCHER
set -eu
launcher="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
    echo "with-x: $*" >&2
    exit 1
}

# Notes in a file the process number of the launcher's server (the command's parent's Xvfb).
note='
for stat in /proc/[0-9]*/stat; do
    read -r pid name state parent rest 2>/dev/null <"$stat" || continue
    if [ "$parent" = "$PPID" ] && [ "$name" = "(Xvfb)" ]; then echo "$pid" >"$0"; fi
done
'

# Each notes its display and server, waits until the other has done the same, and then asks
# its own server for its screen while both run.
probe="$note"'
echo "$DISPLAY" >"$1.display"
tries=0
until [ -s "$2.display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 400 ] || exit 3
    sleep 0.05
done
xdpyinfo | grep -q "dimensions: *640x480 pixels"
'
sh "$launcher" --screen 640x480x24 -- sh -c "$probe" "$dir/a.server" "$dir/a" "$dir/b" &
first=$!
sh "$launcher" --screen 640x480x24 -- sh -c "$probe" "$dir/b.server" "$dir/b" "$dir/a" &
second=$!
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the first launch ended with $status"
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second launch ended with $status"
[ "$(cat "$dir/a.display")" != "$(cat "$dir/b.display")" ] ||
    fail "both launches got display $(cat "$dir/a.display")"

for side in a b; do
    [ -s "$dir/$side.server" ] || fail "no server found"
    ! kill -0 "$(cat "$dir/$side.server")" 2>/dev/null || fail "a server outlived its command"
done

for case in "exit 7:7" "kill -KILL \$\$:137" "true:0"; do
    rm -f "$dir/server"
    status=0
    sh "$launcher" -- sh -c "$note${case%:*}" "$dir/server" || status=$?
    [ "$status" -eq "${case##*:}" ] || fail "'${case%:*}' came back as $status"
    [ -s "$dir/server" ] || fail "no server found"
    ! kill -0 "$(cat "$dir/server")" 2>/dev/null || fail "the server outlived '${case%:*}'"
done
echo "with-x: two displays side by side, exit statuses passed on, servers stopped"
