# make run         install what is missing, build, start Tillora (VNC on 127.0.0.1 without a display)
# make run-quellin the same for Quellin
# make test        install what is missing, build, run every test, then again under ASan/UBSan
# make sim         start the virtual printer on 127.0.0.1, with its paper window where a display exists
# make install     build the programs and install them under PREFIX (default /usr/local; DESTDIR honoured)
# make uninstall   remove what the last make install put in place
# make package     build the programs and a Debian package of them (in build/)
# make fuzz        build the fuzz targets with clang and run each FUZZ_SECONDS (default 60)
# make bench       install what is missing, build, run the benchmarks (about 3 minutes), print one table
# make format      clang-format (the root .clang-format) on every tracked .cpp and .h
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps configure build build-asan run run-quellin test test-plain test-asan sim fuzz bench screenshots \
	format clean install uninstall package

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWITH_SANITIZERS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the program and the libraries it needs: the test programs are not built for a run.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tillora
	@bash scripts/run-gui.sh $(BUILD)/tillora/tillora

run-quellin: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quellin
	@bash scripts/run-gui.sh $(BUILD)/quellin/quellin

sim: build
	@$(BUILD)/tools/printer-sim/printer-sim --log - $(if $(DISPLAY)$(WAYLAND_DISPLAY),--paper-window)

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

# Builds only what is installed; run it as your user first, then `sudo make install` finds it built
# (and configures nothing again as root).
install:
	@test -f $(BUILD)/CMakeCache.txt || $(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target installables
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# cmake records every file it installed, without DESTDIR, in install_manifest.txt: give the same
# DESTDIR as to make install.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -r -d '\n' rm -fv
	@sed -n 's#^\(.*/\(doc\|libexec\|lib\|lib/[^/]*\)/tillora\)/[^/]*$$#$(DESTDIR)\1#p' $(BUILD)/install_manifest.txt | sort -u | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty

# The package installs under /usr: configured for that prefix (the programs find their helper
# from their own place in any case).
package: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target installables
	@cd $(BUILD) && cpack -G DEB
	@ls -1 $(BUILD)/*.deb

# Needs clang and its sanitizer and libFuzzer runtimes, which only this target installs.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps.sh fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

# Needs root (or the right to make network namespaces) for the handler, status and printer figures;
# the start-up figures run on a private virtual display. BENCH_ARGS=--quick for fewer runs.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash bench/run-bench.sh $(BUILD) $(BENCH_ARGS)

screenshots: build
	@bash scripts/screenshots.sh $(BUILD)
	@bash scripts/screenshot-quellin.sh $(BUILD)
	@bash scripts/screenshot-paper.sh $(BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
