#!/bin/sh
# The start-up benchmark: what each program costs from exec to its first screen
# on a real terminal (xterm-256color on a pseudo-terminal from script(1)), next
# to a trivial C program that links libtinfo and writes one screen
# (one_screen.c). Input is /dev/null, so each program paints its first screen
# and ends at once, as at the end of input. Prints, for each, the instructions
# counted by callgrind and the mean wall time of repeated runs, and their ratio
# to the reference. Asserts nothing.
#
#     tests/bench/startup_bench.sh build-ci [runs]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/one_screen" "$here/one_screen.c" -ltinfo
export TERM=xterm-256color

# Runs "$@" on a pseudo-terminal, its input /dev/null, its screen thrown away.
on_terminal() {
    script -qfec "$*" /dev/null < /dev/null > /dev/null
}

instructions() {
    on_terminal valgrind --tool=callgrind --callgrind-out-file="$work/out" "$1" "< /dev/null" \
        2> /dev/null
    sed -n 's/^summary: //p' "$work/out"
}

# Mean microseconds of one run, timed inside the terminal so that script's own
# start is not counted.
wall_microseconds() {
    on_terminal "start=\$(date +%s%N); i=0; while [ \$i -lt $runs ]; do $1 < /dev/null; i=\$((i+1)); done; end=\$(date +%s%N); echo \$(( (end - start) / 1000 / $runs )) > $work/time"
    cat "$work/time"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

reference_instructions=$(instructions "$work/one_screen")
reference_time=$(wall_microseconds "$work/one_screen")
printf '%-16s %14s %7s %10s %7s\n' program instructions ratio "us/start" ratio
printf '%-16s %14s %7s %10s %7s\n' one_screen "$reference_instructions" 1.00 "$reference_time" 1.00
for program in ecore_design ecore_from_iron toroid_design; do
    binary=$build/bin/$program
    count=$(instructions "$binary")
    time=$(wall_microseconds "$binary")
    printf '%-16s %14s %7s %10s %7s\n' "$program" "$count" \
        "$(ratio "$count" "$reference_instructions")" "$time" "$(ratio "$time" "$reference_time")"
done
echo "(aim: start-up time at most 1.3 times the reference's; us/start: mean of $runs runs)"
