# The two commands of the README: `make run` and `make test`. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
ARGS ?=

.PHONY: all deps configure build run test test-sanitize bench clean check-headers

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -G "$(GENERATOR)"; fi

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

# The app talks to the local server (tools/devserver), started for it and stopped with it.
run: build
	@scripts/run-with-devserver $(BUILD) $(ARGS)

test: build
	ctest --test-dir $(BUILD) --parallel $(JOBS) --output-on-failure --no-tests=error

# Every header of src/ compiles on its own (not part of the ordinary build).
check-headers: configure
	cmake --build $(BUILD) --target check-headers --parallel $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of its own.
# Any report fails its test. Leaks are reported too, less those of the system libraries that keep
# their allocations until the process ends (tests/support/leaks.supp).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/leaks.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	@if [ ! -f $(SANITIZE_BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(SANITIZE_BUILD) -G "$(GENERATOR)" -DZENTRA_SANITIZE=ON -DZENTRA_BUILD_BENCHMARKS=OFF; fi
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) --parallel $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --parallel $(JOBS) --output-on-failure --no-tests=error

# The benchmarks add Qt Quick, whose software renderer draws the anchor of bench_frames: installed
# first (scripts/install-deps --bench), then found by configuring the build folder again.
bench:
	@scripts/install-deps --bench
	@$(MAKE) --no-print-directory configure
	@cmake $(BUILD) >/dev/null
	cmake --build $(BUILD) --parallel $(JOBS)
	cmake --build $(BUILD) --parallel $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; $$b; fi; done

clean:
	rm -rf $(BUILD)
