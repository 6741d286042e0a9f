# Convenience entry points; the real build is CMake + Ninja in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build play test bench clean assets check-assets

deps:
	bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/tovalinn $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bin/tovalinn_bench

# Every generated picture, sound, scene and template (tools/make_assets.py knows the order).
assets:
	python3 tools/make_assets.py

# Fails when the committed assets differ from what the tools make (CI runs this).
check-assets:
	bash scripts/check-assets

clean:
	rm -rf $(BUILD)
