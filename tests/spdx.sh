#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and build file carries the licence's SPDX line in its first lines.
set -eu
cd "$1"
# The browser edition's package.json holds the licence as a field, JSON having no comments.
missing=$(find CMakeLists.txt .ci src tests bench fuzz scripts packaging web \
    -path fuzz/corpus -prune -o -path tests/data -prune -o -path web/node_modules -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' -o -name '*.xpm' -o -name '*.sh' \
       -o -name CMakeLists.txt -o -name run -o -name '*.desktop' -o -name '*.xml' \
       -o -name '*.1' -o -name '*.cmake' -o -name '*.js' -o -name '*.mjs' -o -name '*.html' \) \
    -print |
    while read -r file; do
        head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"
    done)
grep -q '"license": "GPL-3.0-or-later"' web/package.json || missing="$missing web/package.json"
if [ -n "$missing" ]; then
    echo "without the SPDX line:"
    echo "$missing"
    exit 1
fi
