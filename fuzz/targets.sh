# The fuzz targets and how they are run, in one place: sourced by fuzz/run.sh (make fuzz) and by
# .clusterfuzzlite/build.sh, so the local runs and the continuous-fuzzing engine use the same
# harnesses, seeds (fuzz/make-seeds.sh), dictionaries (fuzz/dict/) and options.

fuzz_targets=(jpeg gif bitmap icon metafile holder)

# libFuzzer flags. The program refuses pictures over 256 MiB of pixels; 640 MB of allocation
# covers the readers' own use of such a picture. libFuzzer's once-a-second allocator purge
# (madvise over the whole heap, then faulting it back in) cost the metafile target a large
# share of its time; the RSS limit still catches a heap that only grows. A real document among
# the seeds (a metafile of a thousand text records) takes a quarter of a second a run: scaling
# each input's energy by its run time mutates the quick ones more often without dropping the
# slow ones or cutting them short.
fuzz_flags=(rss_limit_mb=2048 malloc_limit_mb=640 timeout=25 purge_allocator_interval=-1
  entropic_scale_per_exec_time=1)

# A picture that is too large must come back as an error, not abort the run. The quarantine
# (256 MB by default) and the 30-frame allocation stacks made ASan's allocator the first entry
# of every profile; 64 MB still holds several decoded pictures' worth of freed memory for
# use-after-free checks, and 12 frames reach from the allocation into the reader's own code.
fuzz_asan=(detect_leaks=1 allocator_may_return_null=1 quarantine_size_mb=64 malloc_context_size=12)
fuzz_ubsan=(print_stacktrace=1 halt_on_error=1)

# The folders of the public picture suites (under SUITES, ../shared/suites beside the project)
# that each target replays and fuzzes from besides its own seeds, those that are there. The
# holder's input starts with a byte of its own, so no suite file is one.
fuzz_suite_dirs() {
  local suites=$1 target=$2 sub
  local -A folders=(
    [jpeg]="libjpeg-turbo-testimages made-here" [gif]="gif-test-suite-ancell giflib-pic made-here"
    [bitmap]="bmpsuite made-here/bmp" [icon]="made-here/ico pillow-images"
    [metafile]="libwmf-examples libemf2svg-emf libuemf imagemagick-wmf made-here pillow-images"
    [holder]="")
  for sub in ${folders[$target]}; do
    if [[ -d $suites/$sub ]]; then echo "$suites/$sub"; fi
  done
}

# The dictionary of a target: the reader's own, or for the holder, which hands its bytes to
# every reader, all of them.
fuzz_dicts() {
  local dir=$1 target=$2
  if [[ $target == holder ]]; then
    ls "$dir"/dict/*.dict
  else
    echo "$dir/dict/$target.dict"
  fi
}

# Writes TARGET's dictionary to FILE.
fuzz_write_dict() {
  local dir=$1 target=$2 file=$3
  # shellcheck disable=SC2046
  cat $(fuzz_dicts "$dir" "$target") >"$file"
}

# The libFuzzer command-line flags (-name=value).
fuzz_flag_args() {
  printf -- '-%s\n' "${fuzz_flags[@]}"
}

# ASAN_OPTIONS / UBSAN_OPTIONS values.
fuzz_asan_options() { (IFS=:; echo "${fuzz_asan[*]}"); }
fuzz_ubsan_options() { (IFS=:; echo "${fuzz_ubsan[*]}"); }

# The engine's <target>.options file: the same flags and sanitizer options, ini style.
fuzz_write_options() {
  local file=$1 kv
  {
    echo "[libfuzzer]"
    for kv in "${fuzz_flags[@]}"; do echo "${kv%%=*} = ${kv#*=}"; done
    echo "[asan]"
    for kv in "${fuzz_asan[@]}"; do echo "${kv%%=*} = ${kv#*=}"; done
    echo "[ubsan]"
    for kv in "${fuzz_ubsan[@]}"; do echo "${kv%%=*} = ${kv#*=}"; done
  } >"$file"
}
