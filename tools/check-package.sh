#!/usr/bin/env bash
# lintian on the .changes that tools/build-package.sh left in DIR, pedantic and with the
# informational tags shown: the package passes when lintian prints no tag at all. The tags, if
# any, are kept in DIR/lintian.txt.
#
#   tools/check-package.sh DIR
set -euo pipefail
dir=${1:?usage: tools/check-package.sh DIR}
shopt -s nullglob
changes=("$dir"/*.changes)
[[ ${#changes[@]} -eq 1 ]] ||
  { echo "check-package: want one .changes in $dir (make package), found ${#changes[@]}" >&2; exit 2; }
# As root lintian warns on stderr that it runs as root; that is no tag and not kept.
lintian --no-cfg --pedantic --display-info --fail-on none "${changes[0]}" >"$dir/lintian.txt" ||
  { echo "check-package: lintian could not check ${changes[0]}" >&2; exit 2; }
# Lines "N: " are lintian's notes about its run (the count of overrides), not tags.
tags=$(grep -cv '^N: ' "$dir/lintian.txt" || true)
if [[ $tags -gt 0 ]]; then
  cat "$dir/lintian.txt"
  echo "check-package: lintian tagged $(basename "${changes[0]}") ($tags tags)"
  exit 1
fi
echo "check-package: lintian --pedantic --display-info: no tag on $(basename "${changes[0]}")"
