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

output=$(desktop-file-validate "$desktop" 2>&1)
status=$?
# Hints are advice, not faults: two main categories are asked for on purpose.
errors=$(grep -v ': hint: ' <<<"$output")
[ "$status" = 0 ] && [ -z "$errors" ]
judge $? "desktop-file-validate $(basename "$desktop")" "desktop-file-validate: $output"

output=$(appstreamcli validate --no-net "$metainfo" 2>&1)
judge $? "appstreamcli validate --no-net $(basename "$metainfo")" "appstreamcli: $output"

grep -qx 'Categories=Graphics;Utility;' "$desktop"
judge $? "categories Graphics and Utility" "Categories is $(grep ^Categories= "$desktop")"
grep -qx 'Name=Hexcolor' "$desktop"
judge $? "the entry's name is the application title" "Name is $(grep ^Name= "$desktop")"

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
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
exec_name=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/$exec_name" ]
judge $? "Exec=$exec_name is the installed program" "Exec=$exec_name names no installed program"

icons="$prefix/share/icons/hicolor"
for size in 32 64 128 256; do
  icon="$icons/${size}x${size}/apps/$icon_name.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon $icon_name.png"
    continue
  fi
  got=$(identify -format '%wx%h' "$icon")
  [ "$got" = "${size}x${size}" ]
  judge $? "icon ${size}x${size}" "icon ${size}x${size} is $got"
  # Enlarged by pixel repetition, the drawing gives back the larger icon exactly: every pixel
  # of the drawing became a uniform square, with no blended colour at any edge.
  convert "$icons/32x32/apps/$icon_name.png" -filter point -resize "${size}x${size}" \
    "$work/expected-$size.png"
  differing=$(compare -metric AE "$icon" "$work/expected-$size.png" null: 2>&1)
  [ "$differing" = 0 ]
  judge $? "icon ${size}x${size} repeats the drawing's pixels" \
    "icon ${size}x${size} differs from the repeated drawing in $differing pixels"
done
# The 32 x 32 icon is the program's own drawing.
differing=$(compare -metric AE "$icons/32x32/apps/$icon_name.png" \
  "$(dirname "$0")/../../resources/app-icon.bmp" null: 2>&1)
[ "$differing" = 0 ]
judge $? "the 32 x 32 icon is the application icon" "the 32 x 32 icon differs in $differing pixels"

finish
