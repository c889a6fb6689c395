#!/bin/bash
# Tries the README's two commands as a new user and a new developer would: in a
# minimal Debian 12 root (debootstrap --variant=minbase), with only what the
# README says the build needs, builds and runs a program, then runs the whole
# test command. Slow (the root, the packages, the suite): not part of CI.
#
#     sudo bash tools/fresh_debian_check.sh [ROOT]    ROOT defaults to bookworm-root
#
# Each run starts from the minimal root as debootstrap made it and clones the
# checked-out commit into it. Everything runs in its own PID namespace, so
# nothing outlives the run.
set -euo pipefail
cd "$(dirname "$0")/.."
project_dir=$PWD
root=$(realpath -m "${1:-bookworm-root}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
first_packages="git g++ cmake libncurses-dev"

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh_debian_check.sh: debootstrap and chroot need root" >&2
    exit 1
fi

elapsed_since() {
    echo $(($(date +%s) - $1))
}

# The minimal root is made once and kept as ROOT.minbase; each run starts from a
# copy of it, so that nothing a run installed is there for the next.
make_root() {
    local minbase=$root.minbase started
    if [ ! -f "$minbase/etc/debian_version" ]; then
        started=$(date +%s)
        rm -rf "$minbase"
        debootstrap --variant=minbase bookworm "$minbase" "$mirror"
        echo "fresh_debian_check.sh: minimal root made in $(elapsed_since "$started") s"
    fi
    rm -rf "$root"
    cp -a "$minbase" "$root"
}

copy_project() {
    rm -rf "$root/root/transformer-design"
    git clone --quiet --no-hardlinks "$project_dir" "$root/root/transformer-design"
    git -C "$root/root/transformer-design" checkout --quiet "$(git rev-parse HEAD)"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# What runs inside the root: the README's build prerequisites, the first command
# (a build and one scripted design), the second command (every test).
inside_script() {
    cat <<EOF
set -euo pipefail
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t tmpfs tmpfs /dev/shm
mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts
ln -sf pts/ptmx /dev/ptmx
mount -t tmpfs tmpfs /tmp
export HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export LANG=C.UTF-8 TERM=xterm-256color
cd /root/transformer-design
step_started=\$(date +%s)
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y $first_packages
echo "fresh_debian_check.sh: prerequisites in \$((\$(date +%s) - step_started)) s"
step_started=\$(date +%s)
cmake --workflow --preset default
printf '220\n12\n1\nY\n' | ./build/bin/ecore_design | grep 'Мощность трансформатора'
echo "fresh_debian_check.sh: first command passed in \$((\$(date +%s) - step_started)) s"
step_started=\$(date +%s)
bash tests/run_all.sh
echo "fresh_debian_check.sh: second command passed in \$((\$(date +%s) - step_started)) s"
EOF
}

make_root
copy_project
# A private mount namespace keeps the root's mounts off the host; a PID namespace
# whose first process is the shell ends every process left when the shell ends.
inside_script | unshare --mount --pid --fork --kill-child chroot "$root" /bin/bash -s
