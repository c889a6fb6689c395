#!/bin/sh
# The start-up benchmark: what each program costs from exec to its end after
# the first screen, on a real terminal (xterm-256color on a pseudo-terminal
# from script(1)), next to a trivial C program that links libtinfo and writes
# one screen (one_screen.c). Input is /dev/null, so each program paints its
# first screen and ends at once, as at the end of input. Each window size is
# measured on its own: 80x25, where the page is erased in the screen's colours
# and only its text is planned; 120x40, where the colours may not spill past
# the screen and every row is planned; and a terminal that reports no size.
# For each program and size it prints the instructions counted by callgrind
# and, from startup_runs.c, the median wall time of RUNS starts taken in turn
# with the reference's, and the ratio of the medians. Asserts nothing.
#
#     tests/bench/startup_bench.sh build-ci [runs]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-1000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/one_screen" "$here/one_screen.c" -ltinfo
cc -O2 -o "$work/startup_runs" "$here/startup_runs.c"
export TERM=xterm-256color

# Runs the shell command $2 on a pseudo-terminal of size $1 ("rows columns"),
# its input /dev/null, its screen thrown away.
on_terminal() {
    script -qfec "stty rows ${1% *} cols ${1#* }; $2" /dev/null < /dev/null > /dev/null
}

instructions() {
    on_terminal "$1" "valgrind --tool=callgrind --callgrind-out-file=$work/out $2 < /dev/null \
        2> /dev/null"
    sed -n 's/^summary: //p' "$work/out"
}

# "median_us reference_median_us ratio"
wall() {
    on_terminal "$1" "$work/startup_runs $runs $2 $work/one_screen 2> $work/runs"
    awk '{ print $2, $5, $7 }' "$work/runs"
}

printf '%-16s %-8s %12s %7s %10s %10s %7s\n' program window instructions ratio \
    "us/start" "reference" ratio
for size in "25 80" "40 120" "0 0"; do
    window=$(echo "$size" | awk '{ print $1 ? $2 "x" $1 : "no size" }')
    reference=$(instructions "$size" "$work/one_screen")
    for program in ecore_design ecore_from_iron toroid_design; do
        count=$(instructions "$size" "$build/bin/$program")
        set -- $(wall "$size" "$build/bin/$program")
        printf '%-16s %-8s %12s %7s %10s %10s %7s\n' "$program" "$window" "$count" \
            "$(awk -v a="$count" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')" "$1" "$2" "$3"
    done
done
echo "(reference: $reference instructions with no size; us/start: medians of $runs starts"
echo " each, taken in turn with the reference's; aim: at most 1.3 times the reference)"
