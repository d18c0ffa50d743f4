# Thin wrappers around scripts/ and CMake. `make test` is what CI runs.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# Tests wait on servers, child processes and X about as much as they compute: twice as many at
# once as there are cores takes a quarter less time on two cores (63 s against 46 s).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
CMAKE_FLAGS ?= -G Ninja -DQARLIN_WERROR=ON
FUZZ_SECONDS ?= 30

# What `make run` and `make run-cli` run: the two programs, the notification module, the demo tools.
PROGRAMS := qarlin qarlin-cli qarlin-desktop-notifications qarlin-sample-week qarlin-schedule-server

.PHONY: deps configure build programs format-check test test-unit test-asan test-tsan fuzz bench package run run-cli gallery clean

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build build -j $(JOBS)

# Only what the demos run, not the tests and benchmarks.
programs: configure
	cmake --build build -j $(JOBS) --target $(PROGRAMS)

test: format-check test-unit test-asan test-tsan fuzz

# clang-format (the version install-deps pins) over the tree; `scripts/format-check --fix` mends.
format-check: deps
	scripts/format-check

test-unit: build
	ctest --test-dir build -j $(TEST_JOBS) --output-on-failure --timeout 300

test-asan: deps
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DQARLIN_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	    ctest --test-dir build-asan -j $(TEST_JOBS) --output-on-failure --timeout 600

# The threaded parts again under ThreadSanitizer (tests labelled "threaded"): only their programs
# are built.
test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DQARLIN_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target qarlin_threaded_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --test-dir build-tsan -j $(TEST_JOBS) -L threaded --output-on-failure --timeout 600 --no-tests=ignore

fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARLIN_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS) --target qarlin_fuzzers
	scripts/run-fuzzers build-fuzz/fuzzers.txt $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DQARLIN_BENCHMARKS=ON
	cmake --build build-release -j $(JOBS)
	scripts/run-benchmarks build-release

# The Debian package build-package/qarlin_<version>_<architecture>.deb (cpack) from a Release build
# of only what it holds, and lintian's verdict on it: an error or a warning fails.
package: deps
	cmake -S . -B build-package $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-package -j $(JOBS) --target qarlin_package_contents
	rm -f build-package/qarlin_*.deb
	cd build-package && cpack
	lintian --fail-on error,warning build-package/qarlin_*.deb

# The demo on the command line: a sample week, then what is on the air (qarlin-cli).
run-cli: programs
	scripts/demo

# The desktop program on the demo week (the terminal demo without a display).
run: programs
	scripts/run-desktop

# Every custom control rendered to build/gallery/*.png at 96 and 192 dpi (offscreen).
gallery: configure
	cmake --build build -j $(JOBS) --target qarlin-gallery
	QT_QPA_PLATFORM=offscreen build/tools/gallery/qarlin-gallery build/gallery

clean:
	rm -rf build build-asan build-tsan build-fuzz build-release build-package
