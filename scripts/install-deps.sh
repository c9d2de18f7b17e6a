#!/usr/bin/env bash
# Installs the Debian packages Tovelka needs to build, test and run.
# Idempotent: when every package is already present it prints nothing and
# runs no apt (so it works offline and asks no password). Every name below
# must be a real package, not a virtual one that another package provides:
# dpkg only ever reports real packages as installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  qt6-qpa-plugins
  qt6-translations-l10n  # Qt's own dialogs and buttons in the user's language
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

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

# A name that apt accepted but dpkg still does not list is a virtual package:
# the next run would call apt again. Say which one so it can be renamed.
mapfile -t still < <(missing_packages)
if [ ${#still[@]} -ne 0 ]; then
  echo "install-deps: still not installed after apt: ${still[*]} (virtual package names? use the package that provides them)" >&2
  exit 1
fi
