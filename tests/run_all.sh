#!/bin/bash
# Builds and runs every test: the suite with warnings as errors, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the tone and stop-key
# tests under ThreadSanitizer, a short run of the key-input fuzzer (clang,
# libFuzzer), and the in-memory suite cross-built for ARM64 and 32-bit ARM and run
# under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

apt_lists_updated=no

# Installs those of the given Debian packages that are not installed yet (as
# root, as CI runs), refreshing the package lists once per run.
install_missing_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "run_all.sh: missing packages ${missing[*]}; install them or run as root" >&2
        exit 1
    fi
    if [ "$apt_lists_updated" = no ]; then
        apt-get update
        apt_lists_updated=yes
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

run_arm_suites() {
    install_missing_packages g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user googletest
    cmake --workflow --preset arm64
    cmake --workflow --preset armhf
}

# The terminal-description library the console links (libtinfo, with its
# headers), the native suite's terminal emulator (libvterm, found with
# pkg-config), the terminal without background-colour erase it runs a program in
# (GNU screen), localedef's sources, for the tests that make a KOI8-R and an
# English locale of their own, gettext's tools, which compile and check the
# translations, and man, which must find the page in the user's language.
install_missing_packages libncurses-dev pkg-config libvterm-dev screen locales gettext man-db

cmake --workflow --preset ci
cmake --workflow --preset sanitize
cmake --workflow --preset thread
cmake --workflow --preset fuzz
run_arm_suites
