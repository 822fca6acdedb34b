# Thin wrapper over CMake. `make` builds, `make test` runs every suite (plain and
# ASan+UBSan builds), `make demo` runs the showcase, `make install PREFIX=...` installs.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
CMAKE_FLAGS ?=

PREFIX ?= /usr/local

.PHONY: all deps test-deps build test test-plain test-asan demo bench install clean

all: build

deps:
	@bash scripts/ensure-deps.sh

test-deps:
	@bash scripts/ensure-deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDA_WERROR=ON $(CMAKE_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELDA_WERROR=ON \
	  -DKELDA_SANITIZE=address,undefined -DKELDA_BENCH=OFF $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: test-deps test-plain test-asan

test-plain: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	$(BUILD)/tools/kelda demo out/demo

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Micro-benchmarks, then Kelda beside the peer readers and writers (bench/RESULTS.md).
bench: build
	$(BUILD)/bench/kelda_bench
	bash bench/peers.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) out
