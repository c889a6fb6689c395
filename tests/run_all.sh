#!/bin/bash
# Builds and runs every test: the suite with warnings as errors, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the tone and stop-key
# tests under ThreadSanitizer, a short run of the key-input fuzzer (clang,
# libFuzzer), the programs' web pages in headless chromium, and the in-memory
# suite cross-built for ARM64 and 32-bit ARM and run under qemu-user.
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

# The three programs as web pages (emscripten; xterm.js from npm, which the web
# build installs with npm ci) and their tests in Debian's chromium, headless,
# driven by playwright-core. npm comes with Node.js where that is not Debian's
# own, so the Debian package is only asked for when there is no npm at all.
run_web_suite() {
    install_missing_packages emscripten nodejs chromium
    if ! command -v npm >/dev/null; then
        install_missing_packages npm
    fi
    cmake --workflow --preset web
    ctest --preset web
}

run_arm_suites() {
    install_missing_packages g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user googletest
    cmake --workflow --preset arm64
    cmake --workflow --preset armhf
}

# The terminal-description library the console links (libtinfo, with its
# headers), the native suite's terminal emulator (libvterm, found with
# pkg-config), the terminal without background-colour erase it runs a program in
# (GNU screen), and localedef's sources, for the test that makes a KOI8-R locale
# of its own.
install_missing_packages libncurses-dev pkg-config libvterm-dev screen locales

cmake --workflow --preset ci
cmake --workflow --preset sanitize
cmake --workflow --preset thread
cmake --workflow --preset fuzz
run_web_suite
run_arm_suites
