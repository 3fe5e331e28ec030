# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: run test deps configure build bench fuzz clean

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

# Fuzzing with clang's libFuzzer: FUZZ_SECONDS per target (default 60).
fuzz: deps
	@fuzz/run.sh

clean:
	rm -rf $(BUILD) build-fuzz
