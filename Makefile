# The commands a newcomer runs; CMake does the building.
BUILD ?= build
PREFIX ?= /usr/local
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEBDIR ?= .

.PHONY: all configure browser-packages demo-books run test test-sanitize fuzz install deb clean stress bench

# Runs the build set-up in DIR (with OPTIONS) unless it is done: a set-up
# that failed (a package missing) leaves its cache but no build.ninja (or
# Makefile) behind, and is then run afresh from an empty cache, so that it
# never sticks and a generator installed since is taken.
# $(call setup,DIR,OPTIONS)
define setup
@if [ ! -f $(1)/build.ninja ] && [ ! -f $(1)/Makefile ]; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; \
	  cmake -S . -B $(1) $(GENERATOR) $(2); \
	fi
endef

all: configure
	cmake --build $(BUILD) --target tallimon -j $(JOBS)

configure:
	$(call setup,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)

# Opens the program on a scratch copy of the demo books, so the repository's
# copy never changes.
run: demo-books
	cd $(BUILD)/demo-books && ../tallimon

demo-books: all
	rm -rf $(BUILD)/demo-books && mkdir -p $(BUILD)/demo-books
	cp data/demo/* $(BUILD)/demo-books/

# The browser tests drive the installed chromium through playwright-core,
# fetched once from the npm registry as the committed lock file pins it.
test: configure browser-packages
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

browser-packages:
	@test -d tests/browser/node_modules/playwright-core -a -d tests/browser/node_modules/axe-core || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/browser --no-audit --no-fund

# The whole suite once more under AddressSanitizer and UBSan.
test-sanitize:
	$(call setup,$(BUILD)-asan,-DCMAKE_BUILD_TYPE=Debug -DTALLIMON_SANITIZE=ON)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -E '^e2e\.'

# Kill trials against the built program, a second program on the same
# books, and a key monkey (tests/stress); not part of make test. Seeded, so
# a run can be repeated: make stress TRIALS=1000 KEYS=100000 SEED=7
TRIALS ?= 500
KEYS ?= 100000
SEED ?= 1
stress: configure
	cmake --build $(BUILD) --target stress-tools -j $(JOBS)
	bash tests/stress/run_stress.sh $(BUILD) $(TRIALS) $(KEYS) $(SEED)

# Benchmarks on a generated year beside ledger and hledger, in one table
# (bench/); not part of make test. Installs nothing: a missing hyperfine,
# ledger or hledger only skips its rows. make bench QUICK=1 runs it briefly.
bench: configure
	cmake --build $(BUILD) --target bench_programs -j $(JOBS)
	python3 bench/run_bench.py $(BUILD) $(if $(QUICK),--quick)

# The prefix is built into the program (--help names the starter books
# under it), so the build is configured for it before it is installed.
install: configure
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX))
	cmake --build $(BUILD) --target tallimon -j $(JOBS)
	cmake --install $(BUILD) --strip

# tallimon_3.0-1_<arch>.deb here (or in DEBDIR), built by CPack in a tree
# of its own that is configured for /usr (the prefix is built into the
# program), with Debian's hardening flags (dpkg-buildflags, dpkg-dev's).
deb:
	cmake -S . -B $(BUILD)-deb $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	  -DTALLIMON_DEBIAN_PACKAGE=ON -DTALLIMON_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build $(BUILD)-deb -j $(JOBS)
	cd $(BUILD)-deb && cpack -G DEB
	mv $(BUILD)-deb/tallimon_*.deb $(DEBDIR)/

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-deb
