# Thin wrapper over CMake. `make` builds the library and the command, `make demo` runs the
# showcase (neither needs the test or benchmark packages), `make test` runs every suite (plain
# and ASan+UBSan builds, and the thread tests under TSan), `make install PREFIX=...` installs an
# optimised build without debug information, `make fuzz` builds the libFuzzer targets with clang
# and runs each for FUZZ_SECONDS.
#
# Parallel jobs: `make -jN` or JOBS=N (the number of processors by default) is handed to the
# compiler runs; the steps themselves run one after another.
make_jobs = $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS)))
JOBS ?= $(if $(make_jobs),$(make_jobs),$(shell nproc))
BUILD := build
RELEASE_BUILD := build-release
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
CMAKE_FLAGS ?=

PREFIX ?= /usr/local

.NOTPARALLEL:
.PHONY: all deps test-deps bench-deps build test test-plain test-asan test-tsan fuzz demo bench install clean

all: build

deps:
	@bash scripts/ensure-deps.sh

test-deps:
	@bash scripts/ensure-deps.sh test

bench-deps:
	@bash scripts/ensure-deps.sh bench

# The plain build holds the tests and benchmarks once `make test` or `make bench` asked for
# them; `make` alone configures it without.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDA_WERROR=ON \
	  -DKELDA_TESTS=OFF -DKELDA_BENCH=OFF $(CMAKE_FLAGS)

$(RELEASE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELDA_TESTS=OFF -DKELDA_BENCH=OFF \
	  $(CMAKE_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELDA_WERROR=ON \
	  -DKELDA_SANITIZE=address,undefined -DKELDA_BENCH=OFF $(CMAKE_FLAGS)

$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELDA_WERROR=ON \
	  -DKELDA_SANITIZE=thread -DKELDA_BENCH=OFF $(CMAKE_FLAGS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDA_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELDA_FUZZ=ON -DKELDA_BENCH=OFF \
	  $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: test-deps test-plain test-asan test-tsan

test-plain: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKELDA_TESTS=ON -DKELDA_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests that compare with peer programs (their names say which: xlrd, POI, LibreOffice,
# Gnumeric, SheetJS, or Peers/Oracle) run in the plain pass only: the peers' side is the same in
# every build, and our side of them (reading, writing and exporting the corpus) is run under the
# sanitizers by the suites' own corpus tests.
PEER_TESTS := *Peers*:*Oracle*:*Xlrd*:*Poi*:*LibreOffice*:*Gnumeric*:*SheetJs*

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && GTEST_FILTER='-$(PEER_TESTS)' ctest --output-on-failure -j $(JOBS)

# Only the tests whose names contain "Thread" (GoogleTest reads the filter from the
# environment), so only the suites that hold such tests are built and run.
TSAN_SUITES := $(sort $(foreach f,$(shell grep -l 'TEST.*Thread' tests/*/*.cpp),\
  $(word 2,$(subst /, ,$(f)))))
empty :=
space := $(empty) $(empty)

test-tsan: $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(addprefix test_,$(TSAN_SUITES))
	cd $(TSAN_BUILD) && GTEST_FILTER='*Thread*' ctest --output-on-failure -j $(JOBS) \
	  -R '^($(subst $(space),|,$(TSAN_SUITES)))$$'

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

demo: build
	$(BUILD)/tools/kelda demo out/demo

# An optimised build, installed without debug information; then the one line to add when
# that prefix's Python package folder is not on Python's path.
install: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip
	@bash scripts/python-path-hint.sh "$(PREFIX)"

# Micro-benchmarks, then Kelda beside the peer readers and writers (bench/RESULTS.md), the
# XML export beside LibreOffice's, one round: LibreOffice takes minutes (bench/XML_EXPORT.md),
# and the Python package beside pandas, xlrd and xlwt (bench/PYTHON.md).
bench: deps bench-deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKELDA_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/kelda_bench
	bash bench/peers.sh $(BUILD)
	bash bench/peers.sh $(BUILD) 1 1.0 "" xml
	/usr/bin/python3 bench/python_data.py $(BUILD) 3

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) out
