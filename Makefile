# make        builds build/rcvdesk and build/r7000sim
# make test   installs what is missing, builds with sanitizers (and build/),
#             runs every test
# make demo   runs rcvdesk against the simulated receiver in demo/
# make bench  installs what is missing, builds and runs the benchmarks
# make install / uninstall   PREFIX (/usr/local) and DESTDIR as usual
# make package               a Debian package in build-package/
# make fuzz   builds the fuzz targets with clang and runs each for
#             FUZZ_SECONDS (default 60)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
PACKAGE_DIR ?= build-package

# Configures a build directory with the options given, again when it was
# configured with others (tools/configure.sh).
configured = tools/configure.sh $(1) $(GENERATOR) $(2)
# What makes a build a release build, whatever its directory once held.
RELEASE := -DRCV_SANITIZE=OFF -DRCV_TEST_HOOKS=OFF

FUZZ_SECONDS ?= 60
FUZZ_TARGETS := receive settings database import rigctld

.PHONY: all test demo bench clean deps fuzz fuzz-build

all: build-deps
	@$(call configured,build,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRCV_TESTS=OFF $(RELEASE))
	cmake --build build -j $(JOBS) --target rcvdesk r7000sim

build-deps:
	@tools/install-deps.sh --build

deps:
	@tools/install-deps.sh

# The journeys run against the release build too (build/, as make builds
# it), the one without the save's test hooks.
test: deps
	@$(MAKE) --no-print-directory all
	@$(call configured,build-test,-DCMAKE_BUILD_TYPE=Debug -DRCV_SANITIZE=ON -DRCV_WERROR=ON -DRCV_TEST_HOOKS=ON)
	cmake --build build-test -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-build
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan, in a
# build directory of their own.
fuzz-build:
	@$(call configured,build-fuzz,-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRCV_FUZZ=ON -DRCV_TESTS=OFF)
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: deps
	@$(MAKE) --no-print-directory fuzz-build
	@for t in $(FUZZ_TARGETS); do fuzz/run.sh build-fuzz $$t $(FUZZ_SECONDS) || exit 1; done

demo: all
	@tools/demo.sh

bench: deps
	@$(call configured,build-bench,-DCMAKE_BUILD_TYPE=Release $(RELEASE))
	cmake --build build-bench -j $(JOBS) --target benchmarks line_bench rigctld_bench
	build-bench/benchmarks
	build-bench/line_bench
	build-bench/rigctld_bench

clean:
	rm -rf build build-test build-bench build-fuzz

.PHONY: build-deps install uninstall package clean-package
clean: clean-package
clean-package:
	rm -rf $(PACKAGE_DIR)

install: all
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# The files install puts there, and the directory of the sample database.
uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/rcvdesk" "$(DESTDIR)$(PREFIX)/bin/r7000sim" \
	  "$(DESTDIR)$(PREFIX)/share/man/man1/rcvdesk.1.gz" "$(DESTDIR)$(PREFIX)/share/man/man1/r7000sim.1.gz" \
	  "$(DESTDIR)$(PREFIX)/share/rcvdesk/RCVDESK.DB"
	rmdir "$(DESTDIR)$(PREFIX)/share/rcvdesk" 2>/dev/null || true

# Release binaries without the tests; dependencies from the libraries linked.
package:
	@tools/install-deps.sh --package
	@$(call configured,$(PACKAGE_DIR),-DCMAKE_BUILD_TYPE=Release -DRCV_TESTS=OFF -DRCV_DEBIAN_DOCS=ON $(RELEASE))
	cmake --build $(PACKAGE_DIR) -j $(JOBS) --target rcvdesk r7000sim
	cd $(PACKAGE_DIR) && cpack -G DEB
	@ls $(PACKAGE_DIR)/*.deb
