#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Finds where the tests look away: applies each one-line fault of tests/mutations.txt to a
# scratch copy of the project, builds it, runs the test suite (without the random monkey) and
# prints a table: caught (with the first test that failed), SURVIVED (no test failed), HANG
# (a test ran out of time) or no build.
# Takes up to a minute a fault; a caught fault stops the suite at its first failure, and the
# quickest tests run first. Pass a word to try only the faults whose description holds it.
set -eu
cd "$(dirname "$0")/.."
only="${1:-}"
sh scripts/setup.sh >/dev/null
scratch=$(mktemp -d /tmp/zindel-mutate-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
git ls-files -z | xargs -0 -I{} cp --parents {} "$scratch"
cmake -S "$scratch" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINDEL_WERROR=ON \
    >/dev/null
cmake --build "$scratch/build" -j"$(nproc)" >/dev/null
mkdir "$scratch/tmp"
# The quickest tests first, by their times in the last run of the suite in build/, if there
# was one: a caught fault stops the suite at its first failure, so it stops sooner.
costs=""
if [ -f build/Testing/Temporary/CTestCostData.txt ]; then
    costs="$scratch/costs"
    awk '$0 == "---" { exit } NF == 3 { printf "%s 1 %.6f\n", $1, 1 / ($3 + 0.001) }' \
        build/Testing/Temporary/CTestCostData.txt >"$costs"
    mkdir -p "$scratch/build/Testing/Temporary"
fi

# Applies a fault to a file; perl's quoting takes the texts literally, \n as a line break.
apply() { # file from to
    FROM="$2" TO="$3" perl -0777 -i -pe '
        my ($from, $to) = ($ENV{FROM}, $ENV{TO});
        s/\\n/\n/g for $from, $to;
        my $n = () = /\Q$from\E/g;
        die "found $n times\n" unless $n == 1;
        s/\Q$from\E/$to/;' "$1"
}

caught=0; survived=0; hangs=0; broken=0; by=""
printf '%-8s %s\n' result fault
describe=""; file=""; from=""
# The list comes on descriptor 3: the build and the tests read the standard input.
while IFS= read -r line <&3 || [ -n "$line" ]; do
    case "$line" in
    "# "*) describe="${line#\# }" ;;
    "file: "*) file="${line#file: }" ;;
    "from: "*) from="${line#from: }" ;;
    "to:   "*)
        to="${line#to:   }"
        if [ -n "$only" ] && ! printf '%s' "$describe" | grep -q -- "$only"; then continue; fi
        cp "$scratch/$file" "$scratch/$file.orig"
        [ -z "$costs" ] || cp "$costs" "$scratch/build/Testing/Temporary/CTestCostData.txt"
        if ! apply "$scratch/$file" "$from" "$to" 2>"$scratch/apply.log"; then
            result="bad entry: $(cat "$scratch/apply.log")"
        elif ! cmake --build "$scratch/build" -j"$(nproc)" >"$scratch/build.log" 2>&1; then
            result="no build"; broken=$((broken + 1))
        # Temporary folders inside the scratch copy: a test that a fault makes crash leaves
        # its folder behind, and it goes with the copy.
        elif (cd "$scratch/build" && TMPDIR="$scratch/tmp" ctest -E Monkey -j"$(nproc)" \
                  --stop-on-failure --no-tests=error >"$scratch/test.log" 2>&1); then
            result="SURVIVED"; survived=$((survived + 1))
        elif grep -q "Timeout" "$scratch/test.log"; then
            result="HANG"; hangs=$((hangs + 1))
        else
            # Named, so that a catch by an unrelated failure shows.
            by=$(sed -n '/The following tests FAILED:/{n;s/^[[:space:]]*[0-9]* - //;p;q}' \
                "$scratch/test.log")
            result="caught"; caught=$((caught + 1))
        fi
        printf '%-8s %s%s\n' "$result" "$describe" "${by:+ (by $by)}"
        by=""
        mv "$scratch/$file.orig" "$scratch/$file"
        # Newer than the fault's objects, or the next build would keep the fault.
        touch "$scratch/$file"
        ;;
    esac
done 3< tests/mutations.txt
# Back to the unchanged sources, so that a later run starts from them.
cmake --build "$scratch/build" -j"$(nproc)" >/dev/null
echo "caught $caught, survived $survived, hangs $hangs, did not build $broken"
[ "$survived" -eq 0 ] && [ "$hangs" -eq 0 ]
