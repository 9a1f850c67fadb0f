#!/bin/sh
# Builds foliant as it was at an earlier commit, for foliant_bench's side-by-side figures, and
# prints the path of its binary. The commit's tree is taken with git archive into
# FOLDER/COMMIT/src and built there once; a later call finds it built. Fails, saying why on
# stderr, when the commit is not in this clone's history or its build fails.
# Usage: bench/baseline.sh COMMIT FOLDER
set -eu
commit=$1
folder=$2
here=$(cd "$(dirname "$0")/.." && pwd)
if ! full=$(git -C "$here" rev-parse --verify --quiet "$commit^{commit}"); then
  echo "bench: commit $commit is not in this clone's history; its figures are left out" >&2
  exit 1
fi
place=$folder/$(echo "$full" | cut -c1-12)
binary=$place/build/cli/foliant
if [ ! -x "$binary" ]; then
  echo "bench: building foliant as of $commit in $place (once; the log is $place/build.log)" >&2
  rm -rf "$place"
  mkdir -p "$place/src"
  git -C "$here" archive "$full" | tar -x -C "$place/src"
  if ! { cmake -S "$place/src" -B "$place/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
         cmake --build "$place/build" --target foliant; } >"$place/build.log" 2>&1; then
    echo "bench: the build of $commit failed; see $place/build.log" >&2
    rm -f "$binary"
    exit 1
  fi
fi
echo "$binary"
