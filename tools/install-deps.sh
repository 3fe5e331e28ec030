#!/usr/bin/env bash
# Installs the Debian packages of the named sets that are missing: tools/install-deps.sh run test
# reads packages/run.txt and packages/test.txt. A line may name alternatives, "a | b", where a
# package was renamed or split between Debian releases: the first one this machine's archive
# offers is the one wanted. As root it runs apt-get; otherwise it runs it through sudo only where
# sudo needs no password (sudo -n), and else prints the one command to run and fails, so that
# nothing is built half-equipped.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -gt 0 ]] || { echo "usage: tools/install-deps.sh SET..." >&2; exit 2; }
wanted=()
for set in "$@"; do
  [[ -f packages/$set.txt ]] || { echo "install-deps: no package set packages/$set.txt" >&2; exit 2; }
  mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e 's/\s//g' -e '/^$/d' "packages/$set.txt")
done

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  as_root=(false)
fi
updated=false
update() {
  [[ $updated == true ]] && return
  "${as_root[@]}" apt-get update -qq || true
  updated=true
}

installed() {
  [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]
}
offered() {
  local candidate
  candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  [[ -n $candidate && $candidate != "(none)" ]]
}
# Sets chosen to the alternative this release's archive offers first; an installed one counts as
# offered, and with none offered the package lists may be missing (a fresh container), so they
# are fetched, once for all the lines. (Not in a subshell, which would forget the fetch.)
choose() {
  local -a alternatives
  IFS='|' read -r -a alternatives <<<"$1"
  chosen=$1
  [[ ${#alternatives[@]} -eq 1 ]] && return
  for attempt in 1 2; do
    for chosen in "${alternatives[@]}"; do
      installed "$chosen" || offered "$chosen" && return
    done
    [[ $attempt -eq 1 ]] && update >&2
  done
  echo "install-deps: no release offers any of: ${alternatives[*]}" >&2
  exit 1
}

missing=()
for line in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  choose "$line"
  installed "$chosen" || missing+=("$chosen")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ ${as_root[0]:-} == false ]]; then
  echo "Missing Debian packages ($*). Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing missing packages: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
