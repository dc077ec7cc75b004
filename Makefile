# The two everyday commands: `make run` starts the program, `make test` builds and runs every test.
# Each command first installs the Debian packages it needs that are missing (tools/install-deps.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Which package lists (tools/deps/) each command installs. The tests need every list, so a list
# added for a test needs no change here; a command that needs less names its lists.
RUN_DEPS := tools/deps/build.txt
BENCH_DEPS := tools/deps/build.txt tools/deps/tests.txt tools/deps/desktop.txt
WINDOWS_DEPS := tools/deps/windows.txt
PACKAGE_DEPS := tools/deps/build.txt tools/deps/windows.txt tools/deps/package.txt
FUZZ_DEPS := tools/deps/build.txt tools/deps/fuzz.txt
WEB_DEPS := tools/deps/build.txt tools/deps/web.txt

.PHONY: test-new-machine deps web web-libraries web-run bench-page test test-plain test-web test-sanitize test-tsan test-fuzz fuzz bench run build windows package clean format-check

deps:
	@bash tools/install-deps.sh "for the tests"

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# tools/run-tests.sh fails when any test is skipped or does not run, not only when one fails.
test-plain: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	bash tools/run-tests.sh default -j $(JOBS)

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	bash tools/run-tests.sh sanitize -j $(JOBS)

# ThreadSanitizer: the whole-program tests and the debug console's desktop tests (its reader
# thread), with the toolkits' reports left out by Tests/Sanitizers/tsan_toolkits.supp.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	bash tools/run-tests.sh tsan -j $(JOBS)

# The fuzz targets (clang, libFuzzer): every corpus file replayed, then each target fuzzed for
# FUZZ_SECONDS, all side by side (tools/run-fuzz.sh). make test runs them for 20 seconds.
FUZZ_SECONDS ?= 300
fuzz:
	@bash tools/install-deps.sh "to build and run the fuzz targets" $(FUZZ_DEPS)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash tools/run-fuzz.sh replay
	bash tools/run-fuzz.sh run $(FUZZ_SECONDS)

test-fuzz:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

# The style check, then every test, first in the plain build, then against the WebAssembly
# build, then built with AddressSanitizer and UndefinedBehaviorSanitizer, then under
# ThreadSanitizer, then the fuzz targets' corpora and a short run of each.
test: format-check
	@$(MAKE) --no-print-directory test-plain
	@$(MAKE) --no-print-directory test-web
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory test-fuzz

# make test on a new machine: a minimal Debian 12 root with a fresh clone of the committed tree,
# where every package must come from the install step (tools/test-new-machine.sh; as root).
test-new-machine:
	JOBS=$(JOBS) bash tools/test-new-machine.sh

# Starts the program on the user's display (the desktop backend). Without a display it says so.
run:
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "No display is available (DISPLAY and WAYLAND_DISPLAY are not set), so the program can only run in its headless mode, QUORVANE_PLATFORM=headless." >&2; \
	    exit 1; \
	fi
	@bash tools/install-deps.sh "to build and run the program" $(RUN_DEPS)
	@# A build folder that make test configured keeps its tests; otherwise the program is built
	@# alone, so that the test libraries are not needed.
	@if grep -qs '^QUORVANE_BUILD_TESTS:BOOL=ON' build/default/CMakeCache.txt; then \
	    cmake --preset default; \
	else \
	    cmake --preset default -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF; \
	fi
	cmake --build --preset default -j $(JOBS) --target quorvane
	./build/default/Source/quorvane

# The web benchmark (bench/bench_web.cpp) needs the web build and its node frame timer.
bench: web
	@bash tools/install-deps.sh "to build and run the benchmarks" $(BENCH_DEPS)
	cmake --build --preset web -j $(JOBS) --target bench_frames
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	bash tools/run-benchmarks.sh build/release
	@$(MAKE) --no-print-directory bench-page

# The Windows executable, cross-compiled with MinGW-w64: one self-contained .exe to hand to a
# Windows user (it needs only what every Windows has, and the D3DX 9 runtime, d3dx9_43.dll).
windows:
	@bash tools/install-deps.sh "to cross-compile the Windows program" $(WINDOWS_DEPS)
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target quorvane
	@echo "Windows executable: $$(cat build/windows/quorvane-path.txt)"

# The Debian package (from an optimised build for /usr) and the Windows zip, both with CPack, left
# in build/. The package's dependencies come from the libraries the program links. Whoever builds
# it for others names themselves once: make package QUORVANE_PACKAGE_MAINTAINER="Name <address>"
# (the build folder keeps it).
package:
	@bash tools/install-deps.sh "to build the Debian package and the Windows zip" $(PACKAGE_DEPS)
	cmake --preset package $(if $(QUORVANE_PACKAGE_MAINTAINER),"-DQUORVANE_PACKAGE_MAINTAINER=$(QUORVANE_PACKAGE_MAINTAINER)")
	cmake --build --preset package -j $(JOBS) --target quorvane
	cd build/package && cpack -G DEB
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target quorvane
	cd build/windows && cpack -G ZIP
	@cp build/package/*.deb build/windows/*.zip build/
	@echo "Packages: $$(cd build/package && ls *.deb | sed 's|^|build/|') $$(cd build/windows && ls *.zip | sed 's|^|build/|')"

# The program for WebAssembly, left in build/web/: a static folder for any web server (index.html,
# quorvane.js, .wasm, .data with the fonts, fonts/ with their licence) and node/quorvane.js, the
# headless program for node. zlib, libpng and FreeType are built once from Debian's sources into
# build/web-deps (tools/web/) and kept.
# emscripten's JavaScript tools need Debian's node modules (acorn) where a node from outside
# Debian does not look: NODE_PATH.
web web-libraries test-web bench: export NODE_PATH = /usr/share/nodejs
web: web-libraries
	cmake --preset web
	cmake --build --preset web -j $(JOBS)
	@echo "The web build is in build/web/ (serve it with: python3 -m http.server -d build/web -b 127.0.0.1); the node program is build/web/node/quorvane.js"

# Builds the page and serves build/web/ on this machine only, until Ctrl+C.
web-run: web
	@echo "Quorvane's page: http://127.0.0.1:8000/ (Ctrl+C stops the server)"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory build/web

# The page's figures in headless Chromium beside the desktop's (bench_desktop of the release
# build, run again here so that both come from the same run).
bench-page: web
	@bash tools/install-deps.sh "to run the page's benchmarks" $(BENCH_DEPS) tools/deps/web-page.txt
	QUORVANE_BENCH_DESKTOP=build/release/bench/bench_desktop bash Tests/Web/run.sh build/web build/release/Source/quorvane build/page-tests bench

web-libraries:
	@bash tools/install-deps.sh "for the WebAssembly build" $(WEB_DEPS)
	bash tools/web/fetch-sources.sh build/web-deps
	bash tools/web/build-libraries.sh build/web-deps $(JOBS)

# The WebAssembly build against the native one: make web, then the node program built with
# SAFE_HEAP and a program with static data below 64 KiB (the web-checks preset), then the web
# test preset: the whole-program tests against the SAFE_HEAP node program, and the parity,
# address-space and include-folder tests (Tests/Web).
test-web: deps web
	cmake --preset web-checks
	cmake --build --preset web-checks -j $(JOBS)
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	bash tools/run-tests.sh web -j $(JOBS)

clean:
	rm -rf build

# Every tracked C++ file formatted as .clang-format says (fenced regions excepted).
format-check:
	@bash tools/install-deps.sh "for the style check" tools/deps/format.txt
	@# The list is read first, so that a failing git fails the check rather than leaving it no file.
	@files=$$(git ls-files '*.cpp' '*.h') && [ -n "$$files" ] && \
	    echo "clang-format: $$(echo "$$files" | wc -l) files" && echo "$$files" | xargs clang-format --dry-run -Werror
