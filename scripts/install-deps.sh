#!/usr/bin/env bash
# Installs the Debian packages Tovelka needs to build, test and run.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  qt6-qpa-plugins
  rapidjson-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  fonts-ipafont-gothic fontconfig
  xvfb xauth
  librsvg2-bin  # rsvg-convert: the benchmark that measures tovelka-render against it
)
# Extra packages for the end-to-end print test and the benchmarks.
if [ "${TOVELKA_WITH_PRINT:-1}" = 1 ]; then
  # libcups2-dev: the print helper hands its jobs to CUPS; poppler-utils:
  # the tests read the printed PDF back; xclip: checking the X clipboard by hand.
  PACKAGES+=(cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev poppler-utils xclip)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
