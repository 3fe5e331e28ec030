# The two set-up commands: `make run` and `make test`. Each first installs the Debian packages it
# needs that are missing: packages/run.txt to build and run, and for the tests packages/test.txt.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

DEPS = tools/install-deps.sh
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
# A new build folder is configured without the tests, which need what packages/test.txt adds;
# `make test` switches them on, and a build folder keeps what it has.
TESTING = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

.PHONY: run test test-sanitize build bench fuzz fuzz-engine fuzz-coverage clean package \
  package-check package-test format-check test-release

build:
	@$(DEPS) run
	@$(CONFIGURE) $(TESTING) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/app/hexcolor

test:
	@$(DEPS) run test
	@$(CONFIGURE) -DBUILD_TESTING=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)
	@cd $(BUILD) && ctest --output-on-failure --timeout 600

# Every test on a build with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/:
# the first report of either fails the run (tools/test-sanitize.sh).
test-sanitize:
	@$(DEPS) run test
	@tools/test-sanitize.sh

# The Debian package, built by dpkg-buildpackage from debian/ in a copy of the source tree:
# $(BUILD)/packages/hexcolor_<version>_<arch>.deb and the source package, with their .buildinfo
# and .changes.
package:
	@$(DEPS) run package
	@tools/build-package.sh $(BUILD)/packages --source

# What make package built, judged as an upload is: lintian --pedantic --display-info prints no
# tag at all, and two more builds of HEAD, at other paths, umasks, time zones and
# locales, make the same .debs byte for byte (tools/check-reproducible.sh).
package-check:
	@$(DEPS) run package
	@status=0; tools/check-package.sh $(BUILD)/packages || status=1; \
	  tools/check-reproducible.sh || status=1; exit $$status

# debian/tests run by autopkgtest on what make package built. autopkgtest installs the
# package and its tests' dependencies into this very machine (its null runner), so it runs only
# where that is what is wanted: CI, a container or a chroot (CI=true).
package-test:
	@if [ "$${CI:-}" != true ]; then \
	  echo "make package-test installs the package on this machine: run it in a container or" \
	    "a chroot with CI=true (tools/test-release.sh does)" >&2; exit 2; fi
	@$(DEPS) package
	@autopkgtest $(BUILD)/packages/*.changes -- null

# CI's own script (.ci/run) from a fresh clone of HEAD in a fresh minbase chroot of Debian
# DIST (bookworm, trixie, sid): make test-release DIST=trixie [TARGETS="test package"]. Root.
test-release:
	@tools/test-release.sh $(DIST) $(REF)

# Fuzzing with clang's libFuzzer: FUZZ_SECONDS per target (default 60).
fuzz:
	@$(DEPS) run fuzz
	@fuzz/run.sh

# The continuous-fuzzing engine's build (.clusterfuzzlite/build.sh) run here as its builder
# would, then every target over its seed corpus for FUZZ_SECONDS (default 5).
fuzz-engine:
	@$(DEPS) run fuzz
	@fuzz/emulate-engine-build.sh

# What the fuzz targets' corpora reach, built as the continuous-fuzzing engine builds its
# coverage report: build-coverage/report.txt and build-coverage/html/ over core/ and graphics/.
fuzz-coverage:
	@$(DEPS) run fuzz
	@fuzz/coverage.sh

# The benchmarks, in a release build of their own: every figure as a ratio against its floor.
# BENCH_REPETITIONS, BENCH_ANIMATION_ROUNDS, BENCH_ANIMATION_SECONDS: see bench/run.sh.
bench:
	@$(DEPS) run bench
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEXCOLOR_BENCH=ON \
	  -DBUILD_TESTING=OFF >/dev/null
	@cmake --build build-bench --target bench-all
	@bench/run.sh build-bench

# Every C++ file of the project as clang-format (.clang-format) would leave it; changes nothing.
format-check:
	@$(DEPS) format
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) build-fuzz build-coverage build-sanitize
