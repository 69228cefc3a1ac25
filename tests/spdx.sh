#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and build file carries the licence's SPDX line in its first lines.
set -eu
cd "$1"
missing=$(find CMakeLists.txt .ci src tests bench fuzz scripts packaging \
    -path fuzz/corpus -prune -o -path tests/data -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' -o -name '*.xpm' -o -name '*.sh' \
       -o -name CMakeLists.txt -o -name run -o -name '*.desktop' -o -name '*.xml' \
       -o -name '*.1' \) -print |
    while read -r file; do
        head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"
    done)
if [ -n "$missing" ]; then
    echo "without the SPDX line:"
    echo "$missing"
    exit 1
fi
