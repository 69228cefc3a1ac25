#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry: valid for the desktops, named with the application's title for the task
# bar, claiming the window class the program sets, and still found under "Zindel-Computer".
#
#   sh desktop-entry.sh ENTRY.desktop
set -eu
entry="$1"
desktop-file-validate "$entry"
value() {
    sed -n "s/^$1=//p" "$entry"
}
fail() {
    echo "$entry: $*" >&2
    exit 1
}
[ "$(value Name)" = "Zindel -Computer" ] || fail "Name is '$(value Name)'"
[ "$(value StartupWMClass)" = "Zindel -Computer" ] ||
    fail "StartupWMClass is '$(value StartupWMClass)'"
case ";$(value Keywords)" in
*";Zindel-Computer;"*) ;;
*) fail "the keywords lack Zindel-Computer" ;;
esac
echo "$entry: valid, named and found"
