# make run         install what is missing, build, start Tillora (VNC on 127.0.0.1 without a display)
# make run-quellin the same for Quellin
# make test        install what is missing, build, run every test, then again under ASan/UBSan
# make sim         start the virtual printer on 127.0.0.1
# make fuzz        build the fuzz targets with clang and run each FUZZ_SECONDS (default 60)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps build build-asan run run-quellin test test-plain test-asan sim fuzz screenshots format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWITH_SANITIZERS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@bash scripts/run-gui.sh $(BUILD)/tillora/tillora

run-quellin: build
	@bash scripts/run-gui.sh $(BUILD)/quellin/quellin

sim: build
	@$(BUILD)/tools/printer-sim/printer-sim --bind 127.0.0.1 --log -

test-plain: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# The sanitizer run comes first so that the plain run's CTest summary closes the output.
test: test-asan test-plain

# Needs clang and its sanitizer and libFuzzer runtimes, which only this target installs.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps.sh fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

screenshots: build
	@bash scripts/screenshots.sh $(BUILD)
	@bash scripts/screenshot-quellin.sh $(BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
