#!/usr/bin/env bash
# Builds the Debian package as Debian builds it, with dpkg-buildpackage, from a copy of the
# source tree: the files git tracks, with their uncommitted changes, and nothing of the build
# folders. The package and its .buildinfo and .changes land in OUT-DIR, with the source package
# beside them when --source is given; the copy the build ran in is removed. In the copy only,
# debian/ is fitted to this machine's lintian, debhelper, dpkg and AppStream first
# (tools/adapt-debian.sh), so that the package is what this release's tools ask for.
#
#   tools/build-package.sh OUT-DIR [--source]
#
# The build runs on CMAKE_BUILD_PARALLEL_LEVEL cores (all of them unless set), unless
# DEB_BUILD_OPTIONS names its own parallel=N.
set -euo pipefail
out=${1:?usage: tools/build-package.sh OUT-DIR [--source]}
source_too=${2:-}
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
# The uncommitted changes of tracked files as a commit of their own, or HEAD when there are none.
tree=$(git stash create)
tree=${tree:-HEAD}

mkdir -p "$out"
out=$(realpath "$out")
copy="$out/hexcolor-$version"
rm -rf "$copy"
mkdir "$copy"
git archive --format=tar "$tree" | tar -x -C "$copy"
tools/adapt-debian.sh prepare "$copy"

build=(-us -uc -b)
[[ $source_too == --source ]] && build=(-us -uc)
if [[ ${DEB_BUILD_OPTIONS:-} != *parallel=* ]]; then
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
fi
(cd "$copy" && dpkg-buildpackage "${build[@]}")
rm -rf "$copy"
echo "Built in $out:"
ls -1 "$out"
