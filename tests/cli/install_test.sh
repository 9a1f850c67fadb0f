#!/bin/sh
# make install as a user runs it, into a fresh prefix: the installed foliant runs, its manual page
# reads, the completions and the deliverables are where the shells and the manual say.
set -eu
build=$1
prefix=$(mktemp -d /tmp/foliant_install_XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
"$prefix/bin/foliant" --version | head -n 1 | grep -q '^foliant [0-9]' || fail "no version"
MANWIDTH=100 man -l "$prefix/share/man/man1/foliant.1.gz" >"$prefix/page.txt" 2>"$prefix/man.err"
[ ! -s "$prefix/man.err" ] || fail "man -l complains: $(cat "$prefix/man.err")"
for heading in NAME SYNOPSIS 'EXIT STATUS' 'foliant build'; do
  grep -q "$heading" "$prefix/page.txt" || fail "the manual page has no $heading"
done
[ -f "$prefix/share/bash-completion/completions/foliant" ] || fail "no bash completion"
[ -f "$prefix/share/zsh/site-functions/_foliant" ] || fail "no zsh completion"
for program in GUIDE COMPANIO AGREEMNT; do
  file="$prefix/share/foliant/$program.EXE"
  [ -f "$file" ] || fail "no $program.EXE"
  "$prefix/bin/foliant" run "$file" --keys Esc --dump text >/dev/null || fail "$program.EXE does not run"
done
