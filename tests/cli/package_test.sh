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
# Every shared library foliant names itself comes from a package it depends on (libraries linked
# from their archives need none; those they load in turn are their own packages' dependencies).
direct=$(readelf -d "$build/cli/foliant" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
needed=$(ldd "$build/cli/foliant" | awk -v direct="$direct" '
  BEGIN { n = split(direct, names, "\n"); for (i = 1; i <= n; ++i) wanted[names[i]] = 1 }
  $1 in wanted && $3 ~ /^\// {print $3}' | while read -r library; do
  { dpkg -S "$library" 2>/dev/null || dpkg -S "/usr$library" 2>/dev/null; } | head -n 1 | cut -d: -f1
done | sort -u)
for package in libc6 libncursesw6 $needed; do
  grep '^ Depends:' "$out/info.txt" | grep -q "$package" || fail "no dependency on $package"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents.txt"
for path in ./usr/bin/foliant ./usr/share/man/man1/foliant.1.gz \
    ./usr/share/bash-completion/completions/foliant ./usr/share/zsh/vendor-completions/_foliant \
    ./usr/share/foliant/GUIDE.EXE ./usr/share/foliant/COMPANIO.EXE ./usr/share/foliant/AGREEMNT.EXE; do
  grep -qx "$path" "$out/contents.txt" || fail "no $path in the package"
done
