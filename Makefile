# Tarvix: every target does its own set-up on a fresh Debian machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=
# V=1 shows the configure and build output as it happens.
V ?=
FUZZ_SECONDS ?= 60

.PHONY: deps configure build play test test-asan bench fuzz clean

# $(call quietly,COMMAND,LOG): runs a set-up or build step with its output in LOG, printed only when
# the step fails, so `make play` shows the game and not the compiler.
quietly = $(if $(V),$(1),$(1) >$(2) 2>&1 || { cat $(2); echo "make: that failed; the output above is also in $(2)" >&2; exit 1; })

deps:
	@scripts/setup-deps

configure: deps
	@mkdir -p $(BUILD)
	@$(call quietly,cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo,$(BUILD)/configure.log)

build: configure
	@echo "Building Tarvix in $(BUILD)/ (the first build takes a few minutes; V=1 shows the compiler)"
	@$(call quietly,cmake --build $(BUILD) -j $(JOBS),$(BUILD)/build.log)

play: build
	@$(BUILD)/tarvix $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@mkdir -p $(ASAN_BUILD)
	@$(call quietly,cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIX_SANITIZE=ON,$(ASAN_BUILD)/configure.log)
	@echo "Building Tarvix with AddressSanitizer and UBSan in $(ASAN_BUILD)/"
	@$(call quietly,cmake --build $(ASAN_BUILD) -j $(JOBS),$(ASAN_BUILD)/build.log)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@mkdir -p $(BUILD)-bench
	@$(call quietly,cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DTARVIX_BENCH=ON,$(BUILD)-bench/configure.log)
	@echo "Building the benchmarks in $(BUILD)-bench/"
	@$(call quietly,cmake --build $(BUILD)-bench -j $(JOBS),$(BUILD)-bench/build.log)
	@for b in $(BUILD)-bench/bench_*; do echo "== $$b"; $$b; done

# The fuzz targets, built with clang and libFuzzer, each run for FUZZ_SECONDS.
fuzz: deps
	@fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD)-bench build-fuzz
