#!/bin/sh
# make package into a scratch folder: the Debian package holds every installed file under /usr and
# declares the libraries foliant needs.
set -eu
build=$1
out=$(mktemp -d /tmp/foliant_package_XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$out"/foliant_*.deb)
dpkg-deb -I "$deb" >"$out/info.txt"
grep -q '^ Package: foliant$' "$out/info.txt" || fail "not named foliant"
for library in libncursesw6 libstdc++6 libc6; do
  grep '^ Depends:' "$out/info.txt" | grep -q "$library" || fail "no dependency on $library"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents.txt"
for path in ./usr/bin/foliant ./usr/share/man/man1/foliant.1.gz \
    ./usr/share/bash-completion/completions/foliant ./usr/share/zsh/vendor-completions/_foliant \
    ./usr/share/foliant/GUIDE.EXE ./usr/share/foliant/COMPANIO.EXE ./usr/share/foliant/AGREEMNT.EXE; do
  grep -qx "$path" "$out/contents.txt" || fail "no $path in the package"
done
