#!/bin/bash
# Builds and runs every test: the suite with warnings as errors, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the tone and stop-key
# tests under ThreadSanitizer, and a short run of the key-input fuzzer (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset ci
cmake --workflow --preset sanitize
cmake --workflow --preset thread
cmake --workflow --preset fuzz
