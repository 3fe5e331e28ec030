#!/bin/bash
# The Debian package as Debian builds it: tools/build-package.sh builds the source package and
# the binary package with dpkg-buildpackage into a temporary folder. Checks the control fields
# and the contents, has lintian --pedantic check the .changes (the source package and the
# binary: no error, no warning), has hardening-check look at the program, then unpacks the
# package and runs the package's own test, debian/tests/window-and-picture, on the unpacked
# program under Xvfb.
#
#   package.sh SOURCE-FOLDER DESKTOP-FILE
#
# Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
set -u
source_folder=$(realpath "${1:?usage: package.sh SOURCE-FOLDER DESKTOP-FILE}")
desktop=${2:?usage: package.sh SOURCE-FOLDER DESKTOP-FILE}
source "$(dirname "$0")/../lib.sh"
need_tools git dpkg-buildpackage dh dpkg-deb lintian hardening-check objdump Xvfb openbox xdotool wmctrl \
  xdpyinfo xprop

"$source_folder/tools/build-package.sh" "$work/out" --source >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; echo "FAIL: dpkg-buildpackage could not build the package"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name 'hexcolor_*.deb' | head -n 1)
changes=$(find "$work/out" -maxdepth 1 -name '*.changes' | head -n 1)
[ -n "$deb" ] && [ -n "$changes" ] ||
  { tail -n 40 "$work/build.log"; echo "FAIL: no .deb or .changes"; exit 1; }
pass "dpkg-buildpackage made $(basename "$deb") and $(basename "$changes")"
grep -q ' hexcolor_.*\.dsc$' "$changes"
judge $? "the .changes names the source package" "the .changes has no .dsc"

depends=$(dpkg-deb -f "$deb" Depends)
# Computed by dpkg-shlibdeps from the program's links: Qt Widgets and the picture libraries.
for library in libqt6widgets6 libjpeg62-turbo libgif7 libc6 qt6-qpa-plugins; do
  grep -q "\b$library\b" <<<"$depends"
  judge $? "Depends names $library" "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q '\bqt6-translations-l10n\b' <<<"$recommends"
judge $? "Recommends names qt6-translations-l10n" "Recommends is $recommends"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/hexcolor "./usr/share/applications/$(basename "$desktop")" \
  ./usr/share/icons/hicolor/32x32/apps/hexcolor.png \
  ./usr/share/icons/hicolor/48x48/apps/hexcolor.png \
  ./usr/share/icons/hicolor/256x256/apps/hexcolor.png \
  ./usr/share/man/man1/hexcolor.1.gz ./usr/share/doc/hexcolor/copyright \
  ./usr/share/doc/hexcolor/changelog.gz; do
  grep -q " $path\$" <<<"$contents"
  judge $? "the package holds $path" "the package lacks $path"
done
grep -q ' ./usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents"
judge $? "the package holds the metainfo" "the package has no metainfo"

# lintian as Debian runs it on an upload, and pedantic: every error and warning fails the test;
# an informational or pedantic tag is fixed, or overridden in debian/ with its reason.
lintian_output=$(lintian --no-cfg --pedantic --display-info --fail-on error,warning "$changes" 2>&1)
lintian_status=$?
lintian_output=$(grep -v "running with root privileges" <<<"$lintian_output")
[ -n "$lintian_output" ] && sed 's/^/   lintian: /' <<<"$lintian_output"
[ "$lintian_status" = 0 ] && ! grep -q '^[EW]: ' <<<"$lintian_output"
judge $? "lintian --pedantic: no error and no warning" \
  "lintian found errors or warnings (status $lintian_status)"
! grep -q '^[A-MO-Z]: ' <<<"$lintian_output"
judge $? "lintian --pedantic --display-info: no tag at all" \
  "lintian shows tags: informational and pedantic ones are fixed or overridden with their reason"

root="$work/unpacked"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
program="$root/usr/bin/hexcolor"
[ -x "$program" ] || { echo "FAIL: no program in the unpacked package"; exit 1; }

hardening=$(hardening-check "$program" 2>&1)
sed 's/^/   /' <<<"$hardening"
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" <<<"$hardening"
  judge $? "hardening-check: $feature" "hardening-check: no $feature"
done
# hardening-check reads control-flow protection from the program's IBT and SHSTK property,
# which the linker drops because Debian 12's C start files (Scrt1.o, crti.o, crtn.o) do not
# carry it; what -fcf-protection leaves in the code is an endbr64 at every function's entry.
if [ "$(dpkg-architecture -qDEB_HOST_ARCH)" = amd64 ]; then
  (($(objdump -d "$program" | grep -c endbr64) > 100))
  judge $? "the program's functions begin with endbr64 (-fcf-protection)" "no endbr64 in the program"
fi

start_xvfb
"$source_folder/debian/tests/window-and-picture" "$program" | sed 's/^/   /'
judge "${PIPESTATUS[0]}" "debian/tests/window-and-picture on the unpacked program" \
  "debian/tests/window-and-picture failed on the unpacked program"
finish
