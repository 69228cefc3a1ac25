#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command once the session's accessibility bus is up: a program started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON turns its bridge on only when it finds that bus.
set -eu
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
exec "$@"
