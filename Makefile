# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: run test deps configure build bench fuzz clean package

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/app/hexcolor

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600

# A Debian package of the program, its library dependencies computed: $(BUILD)/packages/*.deb
package: build
	@cd $(BUILD) && cpack -G DEB -B packages

# Fuzzing with clang's libFuzzer: FUZZ_SECONDS per target (default 60).
fuzz: deps
	@fuzz/run.sh

# The benchmarks, in a release build of their own: every figure as a ratio against its floor.
# BENCH_REPETITIONS, BENCH_ANIMATION_ROUNDS, BENCH_ANIMATION_SECONDS: see bench/run.sh.
bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEXCOLOR_BENCH=ON >/dev/null
	@cmake --build build-bench --target bench-all
	@bench/run.sh build-bench

clean:
	rm -rf $(BUILD) build-fuzz
