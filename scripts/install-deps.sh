#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, and any package
# named on the command line (.ci/run adds fonts the tests must not depend on).
# Idempotent: apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  zlib1g-dev libdeflate-dev libssl-dev libpng-dev libjpeg-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev libunibreak-dev libcurl4-openssl-dev
  libtinyxml2-dev rapidjson-dev libicu-dev libminizip-dev libxxhash-dev uthash-dev
  libsdl2-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core xvfb xauth python3 openssl
  # localedef's sources: the comma-decimal locale of the number-reading tests
  locales
  # tools/bundle: pictures, sounds and music of the game's bundle
  python3-pil python3-cairosvg fonts-noto-color-emoji openclipart-svg
  sox lame
  # tools/gameserver: the look-alike skeletons of nicknames and the game font's coverage
  # (runs on Debian's python3)
  python3-icu python3-fonttools
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
