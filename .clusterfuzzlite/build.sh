#!/bin/bash -eu
# Builds the fuzz targets for the continuous-fuzzing engine (ClusterFuzzLite, the OSS-Fuzz build
# contract): the compiler and flags come from $CC, $CXX, $CFLAGS, $CXXFLAGS, the engine from
# $LIB_FUZZING_ENGINE; each target goes into $OUT with its seed corpus (<target>_seed_corpus.zip),
# dictionary (<target>.dict) and options (<target>.options), all taken from fuzz/targets.sh,
# fuzz/make-seeds.sh and fuzz/dict/ as make fuzz takes them. Run from the project's folder. The
# engine's coverage build ($SANITIZER coverage) is the one make fuzz-coverage makes and reports on
# here (fuzz/coverage.sh).
#
# Qt: where $SRC/qtbase holds Qt's sources (the image fetches them), its Core and Gui modules are
# built here first with the same compiler and flags (less the coverage flags), static, so the
# targets need no library the runner lacks. Otherwise (fuzz/emulate-engine-build.sh and
# fuzz/coverage.sh on a developer's machine) CMake finds the system's Qt, or the one under
# $QT_PREFIX.
project=$PWD
source "$project/fuzz/targets.sh"
qt_src=${SRC:-/nonexistent}/qtbase
qt_prefix=${QT_PREFIX:-}

# Sanitized build tools (Qt's moc, rcc and its own generators) leak at exit; that is no finding.
export ASAN_OPTIONS=detect_leaks=0

if [[ -z $qt_prefix && -d $qt_src ]]; then
  qt_prefix=$WORK/qt
  if [[ ! -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
    # The coverage build reports on the project's own sources, as make fuzz-coverage does over
    # Debian's Qt: Qt itself is built without the coverage flags.
    qt_flags=(CFLAGS="$CFLAGS" CXXFLAGS="$CXXFLAGS")
    if [[ ${SANITIZER:-} == coverage ]]; then
      for flag in -fprofile-instr-generate -fcoverage-mapping; do
        qt_flags=("${qt_flags[@]//$flag/}")
      done
    fi
    # The flags' -O1 decides the optimisation, not the build type's -O3.
    env "${qt_flags[@]}" cmake -S "$qt_src" -B "$WORK/qt-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
      -DCMAKE_INSTALL_PREFIX="$qt_prefix" -DBUILD_SHARED_LIBS=OFF \
      -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_QPA_DEFAULT_PLATFORM=offscreen \
      -DFEATURE_widgets=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
      -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF \
      -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_xcb=OFF \
      -DFEATURE_xlib=OFF -DFEATURE_glib=OFF -DFEATURE_icu=OFF -DFEATURE_fontconfig=OFF \
      -DFEATURE_libudev=OFF -DFEATURE_evdev=OFF -DFEATURE_libinput=OFF -DFEATURE_mtdev=OFF \
      -DFEATURE_tslib=OFF -DFEATURE_openssl=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
      -DFEATURE_system_doubleconversion=OFF
    cmake --build "$WORK/qt-build"
    cmake --install "$WORK/qt-build"
  fi
  # Qt without fontconfig reads the fonts in a folder; the targets look beside themselves.
  mkdir -p "$OUT/fonts"
  cp /usr/share/fonts/truetype/liberation/*.ttf "$OUT/fonts/"
fi

# The readers' libraries as static archives where the system has them: the runner that executes
# the targets has only what is in $OUT.
static_lib() {
  local name=$1 dir
  for dir in /usr/lib/x86_64-linux-gnu /usr/lib /usr/local/lib; do
    [[ -f $dir/lib$name.a ]] && { echo "$dir/lib$name.a"; return; }
  done
}
cmake_args=(-DHEXCOLOR_FUZZ=ON "-DHEXCOLOR_FUZZ_ENGINE=$LIB_FUZZING_ENGINE" -DBUILD_TESTING=OFF
  -DCMAKE_BUILD_TYPE=)
[[ -n $qt_prefix ]] && cmake_args+=("-DCMAKE_PREFIX_PATH=$qt_prefix")
jpeg=$(static_lib jpeg) gif=$(static_lib gif)
[[ -n $jpeg ]] && cmake_args+=("-DJPEG_LIBRARY=$jpeg")
[[ -n $gif ]] && cmake_args+=("-DGIF_LIBRARY=$gif")

cmake -S "$project" -B "$WORK/hexcolor" -G Ninja "${cmake_args[@]}"
cmake --build "$WORK/hexcolor" --target "${fuzz_targets[@]/#/fuzz-}"

seeds=$WORK/seeds
rm -rf "$seeds"
"$project/fuzz/make-seeds.sh" "$seeds" >/dev/null
for target in "${fuzz_targets[@]}"; do
  name=fuzz-$target
  cp "$WORK/hexcolor/fuzz/$name" "$OUT/$name"
  rm -f "$OUT/${name}_seed_corpus.zip"
  (cd "$seeds/$target" && python3 -m zipfile -c "$OUT/${name}_seed_corpus.zip" *)
  fuzz_write_dict "$project/fuzz" "$target" "$OUT/$name.dict"
  fuzz_write_options "$OUT/$name.options"
done
