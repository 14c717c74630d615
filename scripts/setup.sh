#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds
# the given CMake presets, with one job per core (STOMRAX_JOBS overrides).
# Usage: scripts/setup.sh [--target NAME] [preset...]   (no preset: default)
set -euo pipefail
cd "$(dirname "$0")/.."

target=()
if [ "${1:-}" = --target ]; then
  target=(--target "$2")
  shift 2
fi

packages=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev libsdl2-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libstb-dev fonts-dejavu-core libgl-dev libopengl-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  clang libclang-rt-14-dev
  xvfb xauth
)

# The arm64 preset cross-compiles against Debian's arm64 packages of the same libraries and runs
# its programs under qemu-user; only that preset needs them.
presets=("${@:-default}")
if printf '%s\n' "${presets[@]}" | grep -qx arm64; then
  packages+=(g++-aarch64-linux-gnu qemu-user python3)  # python3: scripts/compare-processors.sh
  for p in libc6-dev libbullet-dev libsdl2-dev libsqlite3-dev libcurl4-openssl-dev libgtest-dev libgmock-dev \
           libbenchmark-dev libcpp-httplib-dev libssl-dev libgl-dev libopengl-dev libegl-dev libgles-dev \
           libegl-mesa0 libgl1-mesa-dri libstb-dev; do
    packages+=("$p:arm64")
  done
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=${STOMRAX_JOBS:-$(nproc)}
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" "${target[@]}"
done
