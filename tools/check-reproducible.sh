#!/usr/bin/env bash
# Shows that the Debian package is reproducible: builds one commit twice as make package builds
# it (tools/build-package.sh), each time from a fresh clone of its own, at another path, with
# another umask, time zone and locale, and compares the .debs byte for byte.
#
#   tools/check-reproducible.sh [COMMIT]
#
# COMMIT is HEAD unless given. Exit 0 when every .deb of the two builds is identical, 1 when one
# differs or a build fails (the two build folders are then kept for diffoscope).
set -euo pipefail
commit=$(git -C "$(dirname "$0")/.." rev-parse "${1:-HEAD}")
repository=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(mktemp -d)
echo "building $commit twice in $work"

# build NAME UMASK TZ LOCALE: a fresh clone in $work/NAME/, its package files beside it.
build() {
  local name=$1
  git clone -q --no-local --no-checkout "$repository" "$work/$name/hexcolor-source"
  git -C "$work/$name/hexcolor-source" checkout -q "$commit"
  (cd "$work/$name/hexcolor-source" && umask "$2" && TZ=$3 LC_ALL=$4 \
    tools/build-package.sh "$work/$name") >"$work/$name.log" 2>&1
}
build first 022 UTC C.UTF-8 &
first=$!
build second-build 002 Asia/Taipei C &
second=$!
status=0
wait "$first" || { echo "the first build failed: $work/first.log"; status=1; }
wait "$second" || { echo "the second build failed: $work/second-build.log"; status=1; }
[ "$status" = 0 ] || exit 1

for deb in "$work"/first/*.deb; do
  other="$work/second-build/$(basename "$deb")"
  if cmp -s "$deb" "$other"; then
    echo "identical: $(basename "$deb") $(sha256sum <"$deb" | cut -d' ' -f1)"
  else
    echo "DIFFERENT: $(basename "$deb") (diffoscope $deb $other)"
    status=1
  fi
done
[ "$(ls "$work"/first/*.deb | wc -l)" = "$(ls "$work"/second-build/*.deb | wc -l)" ] ||
  { echo "the two builds made different sets of packages"; status=1; }
[ "$status" = 0 ] && rm -rf "$work"
exit "$status"
