#!/usr/bin/env bash
# Fits debian/ in a copy of the source tree to the Debian tools of the machine that builds it, so
# that a package built on Debian 12, 13 or unstable is what that release's own tools ask for and
# its lintian finds nothing to say. Every value is read from the installed tools, never from the
# release's name, so a newer lintian or debhelper is followed without a change here. The
# committed debian/ stays what Debian 12's tools build as is. tools/build-package.sh calls it;
# run it only on a copy.
#
#   tools/adapt-debian.sh prepare DIR     before the build: DIR/debian/control and DIR/debian/rules
#   tools/adapt-debian.sh appstream DIR   run by the prepared debian/rules once the package's tree
#                                         is installed, before dh_lintian
set -euo pipefail
step=${1:?usage: tools/adapt-debian.sh prepare|appstream DIR}
dir=${2:?usage: tools/adapt-debian.sh prepare|appstream DIR}
control=$dir/debian/control
say() { echo "adapt-debian: $*"; }

# Whether the installed lintian has a tag of this name.
lintian_knows() { [[ -n $(find /usr/share/lintian/tags -name "$1.tag" -print -quit 2>/dev/null) ]]; }

prepare_copy() {
  # Standards-Version: the newest Policy this lintian knows. A newer one is a mistake to an older
  # lintian (newer-standards-version), an older one out of date to a newer lintian.
  local releases=/usr/share/lintian/data/debian-policy/releases.json standards
  standards=$(perl -MJSON::PP -e '
    local $/; my $releases = decode_json(<STDIN>)->{releases};
    my ($newest) = sort { $b->{timestamp} <=> $a->{timestamp} } @$releases;
    # Policy 4.7.4.1 is Standards-Version 4.7.4: the fourth figure never changes what is asked.
    my @figures = split /\./, $newest->{version};
    print join(".", @figures[0 .. 2]);' <"$releases")
  [[ $standards =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    { echo "adapt-debian: no Policy version in $releases" >&2; exit 2; }
  sed -i "s/^Standards-Version: .*/Standards-Version: $standards/" "$control"
  say "Standards-Version: $standards (the newest Policy lintian knows)"

  # debhelper-compat: the highest stable level of this debhelper, which a newer lintian asks
  # for (package-uses-old-debhelper-compat-version); a level above it does not build.
  local compat
  compat=$(dh_assistant supported-compat-levels 2>/dev/null | perl -MJSON::PP -e '
    local $/; my $levels = eval { decode_json(<STDIN>) } // {};
    print $levels->{HIGHEST_STABLE_COMPAT_LEVEL} // $levels->{MAX_STABLE_COMPAT_LEVEL} // "";' ||
    true)
  # A debhelper that cannot say has the level Debian 12 has: 13.
  [[ $compat =~ ^[0-9]+$ ]] || compat=13
  sed -i "s/debhelper-compat (= [0-9]*)/debhelper-compat (= $compat)/" "$control"
  say "debhelper-compat $compat (debhelper's highest stable level)"

  # Priority: optional is the default a newer lintian calls redundant; an older one wants it.
  if lintian_knows redundant-priority-optional-field; then
    sed -i '/^Priority: optional$/d' "$control"
    say "Priority: optional dropped (lintian: redundant)"
  fi

  # Rules-Requires-Root: no is the default of a newer dpkg and then redundant to its lintian; an
  # older dpkg builds under fakeroot without it. dpkg itself says its default: the variable it
  # gives debian/rules in a package that names none.
  if lintian_knows redundant-rules-requires-root-no-field && [[ $(dpkg_rules_requires_root) == no ]]; then
    sed -i '/^Rules-Requires-Root: no$/d' "$control"
    say "Rules-Requires-Root: no dropped (dpkg's default; lintian: redundant)"
  fi

  # The AppStream check below needs the installed tree, which exists only during the build.
  cat >>"$dir/debian/rules" <<'RULES'

# Added to this build copy by tools/adapt-debian.sh: whether this AppStream's one complaint is
# the missing homepage, read from the tree the package installs.
execute_before_dh_lintian:
	tools/adapt-debian.sh appstream $(CURDIR)
RULES
}

# What dpkg-buildpackage sets DEB_RULES_REQUIRES_ROOT to for a package without the field.
dpkg_rules_requires_root() {
  local probe
  probe=$(mktemp -d)
  mkdir "$probe/debian"
  printf 'Source: probe\nMaintainer: Probe <probe@example.org>\n\nPackage: probe\nArchitecture: all\nDescription: probe\n probe\n' \
    >"$probe/debian/control"
  printf 'probe (1) unstable; urgency=medium\n\n  * Probe.\n\n -- Probe <probe@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    >"$probe/debian/changelog"
  printf '#!/usr/bin/make -f\nrules-requires-root:\n\t@echo "rules-requires-root=$$DEB_RULES_REQUIRES_ROOT"\n' \
    >"$probe/debian/rules"
  chmod 755 "$probe/debian/rules"
  (cd "$probe" && dpkg-buildpackage -d -T rules-requires-root 2>/dev/null) |
    sed -n 's/^rules-requires-root=//p' || true
  rm -rf "$probe"
}

# AppStream 1.0 and later warn that the metainfo names no homepage (url-homepage-missing), and
# lintian reports any warning of appstreamcli as appstream-metadata-validation-failed. The
# project has no homepage yet and no address is made up for one: where that warning is all
# appstreamcli finds in the installed tree, the binary package overrides the tag, and only
# there, so no lintian sees an override it does not use. Any other problem still fails.
adapt_appstream() {
  local report problems
  command -v appstreamcli >/dev/null || { say "no appstreamcli: no AppStream override"; return 0; }
  # The tree lintian checks, as lintian has appstreamcli check it.
  report=$(appstreamcli validate-tree --no-net "$dir/debian/hexcolor" 2>&1 || true)
  # Errors (E:) and warnings (W:) fail the validation; what follows the place is the tag.
  problems=$(sed -n 's/^[[:space:]]*[EW]: [^ ]* \([^ ]*\).*/\1/p' <<<"$report" | sort -u)
  if [[ $problems == url-homepage-missing ]]; then
    cat >"$dir/debian/hexcolor.lintian-overrides" <<'OVERRIDES'
# The project has no homepage yet: the metainfo names none, and AppStream warns of that alone.
hexcolor: appstream-metadata-validation-failed
OVERRIDES
    say "AppStream warns only that there is no homepage: lintian's tag for it overridden"
  elif [[ -n $problems ]]; then
    say "AppStream finds problems besides the missing homepage:"
    echo "$report"
  fi
}

case $step in
prepare) prepare_copy ;;
appstream) adapt_appstream ;;
*) echo "usage: tools/adapt-debian.sh prepare|appstream DIR" >&2; exit 2 ;;
esac
