# The continuous-fuzzing engine's base-builder environment, sourced by the scripts that run
# .clusterfuzzlite/build.sh on this machine: fuzz/emulate-engine-build.sh (the address build)
# and fuzz/coverage.sh (the coverage build). The engine's own flags for each sanitizer, less
# -stdlib=libc++: the Qt here is Debian's, built against libstdc++.

# Exports the compiler, its flags for SANITIZER (address or coverage), the engine and the
# build's folders under ROOT ($SRC, $WORK and $OUT, made here).
engine_environment() {
  local sanitizer=$1 root=$2 flags
  local common="-O1 -fno-omit-frame-pointer -gline-tables-only"
  common+=" -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
  case $sanitizer in
    address)
      flags="-fsanitize=address,undefined -fsanitize-address-use-after-scope"
      flags+=" -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
      ;;
    coverage)
      # Source-based coverage without any sanitizer: the targets only replay their corpora.
      flags="-fprofile-instr-generate -fcoverage-mapping -pthread -Wl,--no-as-needed -Wl,-ldl"
      flags+=" -Wl,-lm -Wno-unused-command-line-argument"
      ;;
    *)
      echo "engine_environment: no sanitizer $sanitizer" >&2
      return 2
      ;;
  esac
  mkdir -p "$root"/{src,work,out}
  export CC=clang CXX=clang++ CFLAGS="$common $flags" CXXFLAGS="$common $flags"
  export LIB_FUZZING_ENGINE=-fsanitize=fuzzer
  export SRC=$root/src WORK=$root/work OUT=$root/out
  export SANITIZER=$sanitizer FUZZING_ENGINE=libfuzzer ARCHITECTURE=x86_64 FUZZING_LANGUAGE=c++
}
