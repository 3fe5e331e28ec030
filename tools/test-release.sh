#!/usr/bin/env bash
# Runs CI's own script (.ci/run) as a new user on Debian DIST would: a fresh minbase chroot, only
# make, git and ca-certificates installed by hand, a fresh clone of one commit, and the public
# suites as ../shared beside it. Run it before resolving anything that touches the platform.
#
#   tools/test-release.sh DIST [REF]
#
# DIST is a Debian suite (bookworm, trixie, sid, ...); REF is the commit to clone, HEAD unless
# given: what is tested is what is committed, never the working tree. Needs root (debootstrap,
# chroot, mount).
#
#   TARGETS="test package"  make these targets one after another instead of bash .ci/run, each
#                           whatever the one before gave, and sum up how each ended
#   TEMPLATE=DIR            copy this minbase chroot instead of /var/tmp/chroots/DIST-base, or,
#                           where neither exists, debootstrap --variant=minbase DIST
#   SHARED=DIR              the suites folder to put beside the clone, else ../shared beside
#                           this tree or beside its main worktree
#   JOBS=N                  cores for the build and for ctest (3 unless set)
#   OUT=DIR                 where the transcript, ctest's log and the package files are kept
#                           (build/test-release/DIST unless set)
#   MIRROR=URL              debootstrap's mirror (http://deb.debian.org/debian)
#
# Exit status: that of the run inside the chroot. The chroot is unmounted and removed however
# the run ends.
set -euo pipefail
dist=${1:?usage: tools/test-release.sh DIST [REF]}
[[ $(id -u) -eq 0 ]] || { echo "test-release: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
repository=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse --verify "${2:-HEAD}^{commit}")
jobs=${JOBS:-3}
out=$(realpath -m "${OUT:-$repository/build/test-release/$dist}")

if [[ -n ${SHARED:-} ]]; then
  shared=$SHARED
else
  main=$(dirname "$(realpath "$(git -C "$repository" rev-parse --git-common-dir)")")
  for shared in "$repository/../shared" "$main/../shared" ""; do
    [[ -z $shared || -d $shared ]] && break
  done
  [[ -n $shared ]] || { echo "test-release: no ../shared beside $repository or $main; set SHARED" >&2; exit 2; }
fi
shared=$(realpath "$shared")

work=$(mktemp -d "/var/tmp/test-release-$dist.XXXXXX")
root=$work/root

# Every mount under the chroot, deepest first, as the kernel lists them.
mounts_under() {
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r
}
cleanup() {
  local status=$? mountpoint
  trap - EXIT INT TERM HUP
  # Whatever the run left behind (an X server, a D-Bus daemon, ...) holds the chroot's mounts.
  if [[ -d $root ]]; then
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null
    done
  fi
  for attempt in 1 2 3; do
    for mountpoint in $(mounts_under); do
      umount "$mountpoint" 2>/dev/null || { sleep 1; umount -l "$mountpoint" 2>/dev/null; } || true
    done
    [[ -z $(mounts_under) ]] && break
    sleep 1
  done
  if [[ -n $(mounts_under) ]]; then
    echo "test-release: still mounted, $work kept:" >&2
    mounts_under >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

template=${TEMPLATE:-/var/tmp/chroots/$dist-base}
if [[ -d $template ]]; then
  echo "test-release: copying $template"
  cp -a "$template" "$root"
else
  echo "test-release: debootstrap --variant=minbase $dist"
  debootstrap --variant=minbase "$dist" "$root" "${MIRROR:-http://deb.debian.org/debian}" \
    >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log" >&2; exit 1; }
fi

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No daemon of the packages installed starts inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# The served snapshot of unstable may be older than its Release files allow: in the chroot only.
if [[ $dist == sid || $dist == unstable ]]; then
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99check-valid-until"
fi

in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
in_chroot bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends make git ca-certificates >/dev/null'

mkdir -p "$root/root/src"
git clone -q --no-local --no-checkout "$repository" "$root/root/src/hexcolor"
git -C "$root/root/src/hexcolor" checkout -q --detach "$commit"
cp -a "$shared" "$root/root/src/shared"

# Each target runs whatever the one before gave, and the summary says how each one ended.
cat >"$root/root/src/make-each.sh" <<'RUN'
failed=0
summary=
for target in "$@"; do
  echo "== make $target"
  if make "$target"; then summary+="  make $target: passed"$'\n'; else
    summary+="  make $target: FAILED"$'\n'; failed=1; fi
done
printf '== summary\n%s' "$summary"
exit "$failed"
RUN
if [[ -n ${TARGETS:-} ]]; then
  run=(bash ../make-each.sh $TARGETS)
else
  run=(bash .ci/run)
fi
what=${run[*]}
mkdir -p "$out"
echo "test-release: $what on $dist at $commit (transcript: $out/transcript.txt)"
status=0
in_chroot CI=true CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs" \
  bash -c 'cd /root/src/hexcolor && exec "$@"' - "${run[@]}" 2>&1 | tee "$out/transcript.txt" || status=${PIPESTATUS[0]}

clone=$root/root/src/hexcolor
cp "$clone"/build/Testing/Temporary/LastTest*.log "$out/" 2>/dev/null || true
# Only this run's package files: an earlier run's would mix with them.
rm -rf "$out/packages"
[[ -d $clone/build/packages ]] && cp -a "$clone/build/packages" "$out/"
if [[ $status -eq 0 ]]; then
  echo "test-release: $dist: $what passed"
else
  echo "test-release: $dist: $what FAILED (exit $status)"
fi
exit "$status"
