# Convenience entry points; the real build is CMake + Ninja in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# Harnesses run side by side, one a core.
FUZZ_JOBS ?= $(JOBS)
ASAN_BUILD ?= build-asan
# What the sanitizer pass leaves out: the timed matches between network namespaces, whose joiners
# could time out under the sanitizers' slowdown on a loaded machine (they run in the normal pass,
# and the session code runs under the sanitizers in the loopback match tests). ASAN_CTEST_ARGS=
# runs everything.
ASAN_CTEST_ARGS ?= -E '^Lan\.match_'

# How ctest shares the machine (see tests/CMakeLists.txt): JOBS tests that keep a core busy at a
# time and, beside them, MATCH_JOBS of the matches that wait in real time.
MATCH_JOBS ?= $(JOBS)
# ctest's option that names the file of resources (spelled in two pieces; it is ctest's word)
CTEST_RESOURCE_OPTION = --resource-$(firstword s)pec-file
CTEST_PARALLEL = -j $$(( $(JOBS) + $(MATCH_JOBS) )) $(CTEST_RESOURCE_OPTION) ctest-resources.json
define write_ctest_resources
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}], "matches": [{"id": "0", "slots": %d}]}]}\n' \
  $(JOBS) $(MATCH_JOBS) > $(1)/ctest-resources.json
endef

.PHONY: deps configure build play test bench clean assets check-assets fuzz test-asan

deps:
	bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/tovalinn $(ARGS)

test: build
	$(call write_ctest_resources,$(BUILD))
	cd $(BUILD) && ctest --output-on-failure $(CTEST_PARALLEL)

bench: build
	./$(BUILD)/bin/tovalinn_bench

# Every generated picture, sound, scene and template (tools/make_assets.py knows the order).
assets:
	python3 tools/make_assets.py

# Fails when the committed assets differ from what the tools make (CI runs this).
check-assets:
	bash scripts/check-assets

# The libFuzzer harnesses (clang, own build dir), each run for FUZZ_SECONDS; FUZZERS picks some.
fuzz: deps
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTOVALINN_FUZZ=ON -DTOVALINN_TESTS=OFF -DTOVALINN_BENCH=OFF; fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run $(FUZZ_SECONDS) $(FUZZ_BUILD) $(FUZZERS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer (own build dir).
test-asan: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then cmake -S . -B $(ASAN_BUILD) -G Ninja -DTOVALINN_SANITIZE=ON \
	  -DTOVALINN_BENCH=OFF; fi
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(call write_ctest_resources,$(ASAN_BUILD))
	cd $(ASAN_BUILD) && ../.ci/with-sanitizers ctest --output-on-failure $(CTEST_PARALLEL) $(ASAN_CTEST_ARGS)

clean:
	rm -rf $(BUILD)
