#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build-paket/, has Debian's tools check it, unpacks it into a
# scratch root and runs the unpacked zindel-run on an unpacked sample. Fails when a check
# complains.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh lintian desktop-file-utils appstream dpkg-dev >/dev/null

sh scripts/web.sh >/dev/null
cmake -S . -B build-paket -DCMAKE_BUILD_TYPE=Release -DZINDEL_TESTS=OFF -DZINDEL_WERROR=ON \
    -DZINDEL_WEB_PAGES="$PWD/build-web/zindel.html;$PWD/build-web/pruefen.html" >/dev/null
cmake --build build-paket -j"$(nproc)"
rm -f build-paket/*.deb
(cd build-paket && cpack -G DEB >/dev/null)
package=$(ls build-paket/zindel_*.deb)
echo "== $package"

lintian --fail-on error,warning --info "$package"
echo "lintian: no error, no warning"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "desktop-file-validate: accepted"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml

examples="$root/usr/share/zindel/examples"
result=$("$root/usr/bin/zindel-run" --set 1=3 --set 2=4 "$examples/multiplizieren.zdl")
expected="steps=155 pc=3 r1=0 r2=4 r3=12 r4=0 r5=0 r6=0 r7=0 r8=0"
if [ "$result" != "$expected" ]; then
    echo "the unpacked zindel-run gave: $result"
    exit 1
fi
"$root/usr/bin/zindel-run" pruefen "$examples/aufgaben/multiplizieren.txt" \
    "$examples/multiplizieren.zdl"
echo "the unpacked zindel-run runs and checks the unpacked samples"

for page in zindel.html pruefen.html; do
    if ! cmp -s "$root/usr/share/zindel/$page" "build-web/$page"; then
        echo "the package does not carry the browser edition's $page as built"
        exit 1
    fi
    echo "the package carries the browser edition: /usr/share/zindel/$page"
done
