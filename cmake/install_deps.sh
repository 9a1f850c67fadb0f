#!/bin/sh
# Installs the Debian packages the build and the tests need, only when some are missing.
set -e
packages="clang lld llvm cmake ninja-build g++ make pkg-config libunicorn-dev libncurses-dev \
nlohmann-json3-dev libcli11-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev libgtest-dev libgmock-dev \
libclang-rt-14-dev tmux clang-format dpkg-dev man-db zsh libpng-dev zlib1g-dev console-setup-linux"
# ICU: the near forms of characters code page 437 lacks, for Markdown and --transliterate;
# libxml2: the names of HTML's entities.
packages="$packages libicu-dev libxml2-dev"
# liblzma's archive: libxml2's archive needs it when foliant links the archives.
packages="$packages liblzma-dev"
# Only for the test of the whole-document web page, which drives a headless browser.
packages="$packages chromium chromium-driver python3-selenium"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
