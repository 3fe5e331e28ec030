#!/bin/bash
# The files a desktop installs the program with: validates the desktop entry and the AppStream
# metainfo with the freedesktop and AppStream tools, installs the build into a temporary prefix
# and checks the layout, and checks that the larger icons repeat the drawing's pixels exactly.
#
#   desktop-files.sh BUILD-FOLDER DESKTOP-FILE METAINFO-FILE
#
# Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
set -u
build=${1:?usage: desktop-files.sh BUILD-FOLDER DESKTOP-FILE METAINFO-FILE}
desktop=${2:?}
metainfo=${3:?}
source "$(dirname "$0")/../lib.sh"
need_tools desktop-file-validate appstreamcli cmake convert compare identify

# differing_pixels A B: how many pixels of the two pictures differ, the first figure compare's
# absolute-error metric prints ("12" from ImageMagick 6, "12 (0.00018)" from 7), or compare's
# whole message when it could not compare them.
differing_pixels() {
  local output
  output=$(compare -metric AE "$1" "$2" null: 2>&1)
  if [[ $? -le 1 && $output =~ ^([0-9.e+]+)( |$) ]]; then
    echo "${BASH_REMATCH[1]}"
  else
    echo "$output"
  fi
}

output=$(desktop-file-validate "$desktop" 2>&1)
status=$?
# Hints are advice, not faults: two main categories are asked for on purpose.
errors=$(grep -v ': hint: ' <<<"$output")
[ "$status" = 0 ] && [ -z "$errors" ]
judge $? "desktop-file-validate $(basename "$desktop")" "desktop-file-validate: $output"

output=$(appstreamcli validate --no-net "$metainfo" 2>&1)
status=$?
# The project has no homepage yet, and no address is made up: AppStream 1.0 and later warn
# url-homepage-missing for that, and every other error or warning is a fault.
faults=$(grep -E '^[EW]: ' <<<"$output" | grep -v ': url-homepage-missing$')
[ -z "$faults" ] && { [ "$status" = 0 ] || grep -q '^W: .*: url-homepage-missing$' <<<"$output"; }
judge $? "appstreamcli validate --no-net $(basename "$metainfo")" "appstreamcli: $output"

grep -qx 'Categories=Graphics;Utility;' "$desktop"
judge $? "categories Graphics and Utility" "Categories is $(grep ^Categories= "$desktop")"
grep -qx 'Name=Hexcolor' "$desktop"
judge $? "the entry's name is Hexcolor" "Name is $(grep ^Name= "$desktop")"
# One identity: the entry is named after the AppStream id, which the metainfo launches.
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
[ "$(basename "$desktop")" = "$id.desktop" ] && [ "$(basename "$metainfo")" = "$id.metainfo.xml" ]
judge $? "desktop entry and metainfo named after the AppStream id $id" \
  "the AppStream id is $id, the files are $(basename "$desktop") and $(basename "$metainfo")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
judge $? "the metainfo launches $id.desktop" "the metainfo's launchable is not $id.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo"
judge $? "the metainfo's project licence is MIT" "$(grep project_license "$metainfo")"
# The release date comes from the changelog's latest entry, not from the day of the build.
changelog_date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$(dirname "$0")/../../debian/changelog" |
  head -n 1)" +%F)
grep -q "<release version=\"[^\"]*\" date=\"$changelog_date\"/>" "$metainfo"
judge $? "the release date $changelog_date is the changelog's" "$(grep '<release ' "$metainfo")"

prefix="$work/prefix"
# Installed by component, CMake writes its list of installed files under that component's name
# and leaves install_manifest.txt, the list of a real install that uninstalling reads, alone.
cmake --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" 2>&1
status=$?
rm -f "$build/install_manifest_Unspecified.txt"
[ "$status" = 0 ] || { cat "$work/install.log"; fail "cmake --install failed"; finish; exit; }
pass "cmake --install into a temporary prefix"

[ -x "$prefix/bin/hexcolor" ]
judge $? "bin/hexcolor" "no bin/hexcolor"
installed_desktop="$prefix/share/applications/$(basename "$desktop")"
cmp -s "$desktop" "$installed_desktop"
judge $? "share/applications/$(basename "$desktop")" "no $installed_desktop"
[ -f "$prefix/share/metainfo/$(basename "$metainfo")" ]
judge $? "share/metainfo/$(basename "$metainfo")" "no metainfo under share/metainfo"
for file in "share/man/man1/hexcolor.1.gz" "share/doc/hexcolor/copyright" \
  "share/doc/hexcolor/changelog.gz"; do
  [ -f "$prefix/$file" ]
  judge $? "$file" "no $file"
done
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
exec_name=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/$exec_name" ]
judge $? "Exec=$exec_name is the installed program" "Exec=$exec_name names no installed program"

icons="$prefix/share/icons/hicolor"
for size in 32 48 64 128 256; do
  icon="$icons/${size}x${size}/apps/$icon_name.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon $icon_name.png"
    continue
  fi
  got=$(identify -format '%wx%h' "$icon")
  [ "$got" = "${size}x${size}" ]
  judge $? "icon ${size}x${size}" "icon ${size}x${size} is $got"
  # Enlarged by pixel repetition, the drawing gives back the larger icon exactly: every pixel
  # of the drawing became a uniform square, with no blended colour at any edge. Between two
  # whole factors the largest that fits stands in the middle of a transparent square.
  factor=$((size / 32))
  convert "$icons/32x32/apps/$icon_name.png" -filter point -resize "$((32 * factor))x" \
    -background none -gravity center -extent "${size}x${size}" "$work/expected-$size.png"
  differing=$(differing_pixels "$icon" "$work/expected-$size.png")
  [ "$differing" = 0 ]
  judge $? "icon ${size}x${size} repeats the drawing's pixels" \
    "icon ${size}x${size} differs from the repeated drawing in $differing pixels"
done
# The 32 x 32 icon is the program's own drawing.
differing=$(differing_pixels "$icons/32x32/apps/$icon_name.png" \
  "$(dirname "$0")/../../resources/app-icon.bmp")
[ "$differing" = 0 ]
judge $? "the 32 x 32 icon is the application icon" "the 32 x 32 icon differs in $differing pixels"

finish
