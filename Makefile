# The README's two commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths relative to the checkout, so that every clone and worktree on a machine shares one cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test test-shuffled test-sanitize setup configure build bench clean

run: build
	$(BUILD_DIR)/bin/vexador

# The tests' stores go to a memory file system where one has room: their commits' flushes to
# the disk then cost nothing, about half the suite's time. A test's durability is the process's
# (a killed child leaves its writes to the system), so no test loses what it checks.
TEST_TMPDIR ?= $(shell [ -d /dev/shm ] && [ "$$(df -Pk /dev/shm | awk 'NR==2 {print $$4}')" -gt 4000000 ] 2>/dev/null && echo /dev/shm/vexador-tests)
TEST_ENV = QT_QPA_PLATFORM=offscreen $(if $(TEST_TMPDIR),TMPDIR=$(TEST_TMPDIR))
# A test waits now and then (its child programs, its server, the pauses of the kill and busy
# tests): about a quarter of the processors' time on two of them. One CTest job more than JOBS
# runs another test meanwhile.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
# A test writes only into its own temporary folder: the build folder's files are listed before
# the suite and again after it, and a file that the build did not make fails the run, named.
LEFTOVERS = python3 cmake/test_leftovers.py

test: build
	$(if $(TEST_TMPDIR),mkdir -p $(TEST_TMPDIR))
	$(LEFTOVERS) snapshot $(BUILD_DIR)
	cd $(BUILD_DIR) && $(TEST_ENV) ctest --output-on-failure -j$(TEST_JOBS)
	$(LEFTOVERS) check $(BUILD_DIR)

# The suite again with its entries in a random order and each program's cases shuffled (a
# program prints its seed; GTEST_RANDOM_SEED=N runs that order again), so that a test leaning on
# another's leftovers or on their order fails.
test-shuffled: build
	$(if $(TEST_TMPDIR),mkdir -p $(TEST_TMPDIR))
	$(LEFTOVERS) snapshot $(BUILD_DIR)
	cd $(BUILD_DIR) && $(TEST_ENV) GTEST_SHUFFLE=1 ctest --output-on-failure --schedule-random -j$(TEST_JOBS)
	$(LEFTOVERS) check $(BUILD_DIR)

setup:
	bash scripts/setup

# This build folder carries line tables only (VX_DEBUG_LINES_ONLY): enough for a backtrace, and
# the build is shorter; a folder configured from the preset keeps a debugger's variables.
configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset default -B $(BUILD_DIR) -DVX_DEBUG_LINES_ONLY=ON; fi

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The suite built with the address and undefined-behaviour sanitizers, in its own folder;
# any finding fails its test. Leaks are reported except those inside Qt. Its objects go to a
# cache of their own, so that they never push the plain build's out of the shared one. Its stores
# go to the memory file system as those of `make test` do.
SANITIZE_DIR ?= build-sanitize
SANITIZE_CCACHE_DIR ?= $(HOME)/.cache/ccache-sanitize
test-sanitize: setup
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then cmake --preset sanitize -B $(SANITIZE_DIR); fi
	CCACHE_DIR=$(SANITIZE_CCACHE_DIR) cmake --build $(SANITIZE_DIR) -j$(JOBS)
	$(if $(TEST_TMPDIR),mkdir -p $(TEST_TMPDIR))
	$(LEFTOVERS) snapshot $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && $(TEST_ENV) ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-qt.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j$(TEST_JOBS)
	$(LEFTOVERS) check $(SANITIZE_DIR)

bench: setup
	cmake --preset bench && cmake --build build-bench -j$(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-bench $(SANITIZE_DIR)
