# A thin layer over CMake: `make demo` builds and runs the tool on a synthetic sequence (a filter, a device
# chain, the RVL codecs), `make test` builds and runs every test, `make bench` runs the benchmarks.
# Settings: BUILD_DIR, BUILD_TYPE, SANITIZE (for example address,undefined), WERROR (ON or OFF).
BUILD_DIR ?= build
BUILD_TYPE ?= Release
SANITIZE ?=
WERROR ?= OFF
JOBS ?= $(shell nproc)
DEMO_DIR ?= out/demo
DEMO_CHAIN_DIR ?= out/demo-chain
DEMO_CODEC_DIR ?= out/demo-codec
# A device whose depth chain holds only filters that are built: its noise remover is created disabled,
# then the mirror, flip and rotate tail. The mirror is switched on so the output visibly differs from the input.
DEMO_DEVICE ?= 2BC5:066B

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTQ_SANITIZE=$(SANITIZE) -DTQ_WERROR=$(WERROR)

.PHONY: all deps configure build test demo bench fuzz clean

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
	$(BUILD_DIR)/bin/tqdepth chain --device $(DEMO_DEVICE) --set FrameMirror#255=1 --preview -o $(DEMO_CHAIN_DIR)
	mkdir -p $(DEMO_CODEC_DIR)
	$(BUILD_DIR)/bin/tqdepth codec encode --codec rvl $(DEMO_DIR)/synth_0000.png -o $(DEMO_CODEC_DIR)/synth_0000.rvl
	$(BUILD_DIR)/bin/tqdepth codec decode --width 640 --height 480 $(DEMO_CODEC_DIR)/synth_0000.rvl -o $(DEMO_CODEC_DIR)/synth_0000.png
	$(BUILD_DIR)/bin/tqdepth codec encode --codec mttcrvl $(DEMO_DIR)/synth_0000.png -o $(DEMO_CODEC_DIR)/synth_0000.pkt
	$(BUILD_DIR)/bin/tqdepth codec decode $(DEMO_CODEC_DIR)/synth_0000.pkt -o $(DEMO_CODEC_DIR)/synth_0000_tcrvl.png
	@echo "demo outputs: $(DEMO_DIR)/ (TemporalFilter) and $(DEMO_CHAIN_DIR)/ (depth chain of $(DEMO_DEVICE)), previews in preview/ of each; $(DEMO_CODEC_DIR)/ (a frame through RVL and TC-RVL and back)"

# The benchmarks compare some kernels with OpenCV, installed here when missing (before configuring, so
# the build finds it).
bench:
	@scripts/install-bench-deps.sh
	$(MAKE) build
	$(BUILD_DIR)/bin/tqbench

# Every fuzz target in turn for FUZZ_SECONDS each (clang, in build-fuzz/); see scripts/run-fuzz.sh for
# the other settings.
FUZZ_SECONDS ?= 180
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz.sh

clean:
	rm -rf $(BUILD_DIR)
