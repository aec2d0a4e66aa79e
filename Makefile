# A thin layer over CMake: `make demo` builds and runs the tool on a synthetic sequence, `make test`
# builds and runs every test, `make bench` runs the benchmarks. Settings: BUILD_DIR, BUILD_TYPE,
# SANITIZE (for example address,undefined), WERROR (ON or OFF).
BUILD_DIR ?= build
BUILD_TYPE ?= Release
SANITIZE ?=
WERROR ?= OFF
JOBS ?= $(shell nproc)
DEMO_DIR ?= out/demo

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTQ_SANITIZE=$(SANITIZE) -DTQ_WERROR=$(WERROR)

.PHONY: all deps configure build test demo bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

demo: build
	$(BUILD_DIR)/bin/tqdepth run TemporalFilter --preview -o $(DEMO_DIR)

bench: build
	$(BUILD_DIR)/bin/tqbench

clean:
	rm -rf $(BUILD_DIR)
