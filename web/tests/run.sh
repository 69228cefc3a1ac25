#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the browser edition's tests on build-web/zindel.html, opened from disk, in each engine a
# class uses: Debian's headless Chromium, Debian's Firefox ESR headless, and WebKitGTK (the engine
# of every iPad browser) on an X server of its own. Home and temporary files lie in a folder of
# their own for each engine.
#
#   sh web/tests/run.sh [ENGINE...]     chromium, firefox and webkit unless named
set -eu
cd "$(dirname "$0")/.."
npm ci --no-audit --no-fund --loglevel=error
engines=${*:-chromium firefox webkit}
failed=""
for engine in $engines; do
    echo "== $engine"
    scratch=$(mktemp -d /tmp/zindel-web-tests-XXXXXX)
    case "$engine" in
    webkit) display="sh ../tests/with-x.sh --screen 1600x1200x24 --" ;;
    *) display="" ;;
    esac
    run() { # test files
        # shellcheck disable=SC2086 # the display wrapper is words
        (HOME="$scratch" TMPDIR="$scratch" ZINDEL_ENGINE="$engine" \
            $display node --test --test-concurrency=1 "$@" 2>&1; echo $? >"$scratch/status") |
            tee "$scratch/log"
        return "$(cat "$scratch/status")"
    }
    if ! run tests/*.test.mjs; then
        # WebKitGTK's page process crashes now and then, seen once in some runs of the whole
        # suite and never again on the same seed: the files whose tests failed run once more
        # then, and must pass. Any other failure stands.
        again=$(sed -n "s/^  location: '\(.*\.test\.mjs\):.*/\1/p" "$scratch/log" | sort -u)
        if [ "$engine" = webkit ] && grep -q 'WebProcess CRASHED' "$scratch/log" && [ -n "$again" ]; then
            echo "== webkit: its page process crashed; once more:" $again
            # shellcheck disable=SC2086 # one word a file
            run $again || failed="$failed $engine"
        else
            failed="$failed $engine"
        fi
    fi
    rm -rf "$scratch"
done
# A screen reader hears the page: Orca and a Chromium with a window, on an X server and a
# D-Bus session of their own.
case " $engines " in
*" chromium "*)
    echo "== orca"
    scratch=$(mktemp -d /tmp/zindel-web-tests-XXXXXX)
    HOME="$scratch" TMPDIR="$scratch" sh ../tests/with-x.sh -- dbus-run-session -- \
        node --test tests/orca/*.test.mjs || failed="$failed orca"
    rm -rf "$scratch"
    ;;
esac
if [ -n "$failed" ]; then
    echo "browser tests failed in:$failed" >&2
    exit 1
fi
