# make        builds build/rcvdesk and build/r7000sim
# make test   installs what is missing, builds with sanitizers, runs every test
# make demo   runs rcvdesk against the simulated receiver in demo/
# make bench  builds and runs the benchmarks
# make fuzz   builds the fuzz targets with clang and runs each for
#             FUZZ_SECONDS (default 60)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60
FUZZ_TARGETS := receive settings database

.PHONY: all test demo bench clean deps fuzz fuzz-build

all:
	@test -f build/CMakeCache.txt || cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target rcvdesk r7000sim

deps:
	@tools/install-deps.sh

test: deps
	@test -f build-test/CMakeCache.txt || cmake -S . -B build-test $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=Debug -DRCV_SANITIZE=ON -DRCV_WERROR=ON -DRCV_TEST_HOOKS=ON
	@grep -q '^RCV_TEST_HOOKS:BOOL=ON' build-test/CMakeCache.txt || cmake -S . -B build-test -DRCV_TEST_HOOKS=ON
	cmake --build build-test -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-build
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan, in a
# build directory of their own.
fuzz-build:
	@test -f build-fuzz/CMakeCache.txt || CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRCV_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do fuzz/run.sh build-fuzz $$t $(FUZZ_SECONDS) || exit 1; done

demo: all
	@tools/demo.sh

bench:
	@test -f build-bench/CMakeCache.txt || cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target benchmarks
	build-bench/benchmarks

clean:
	rm -rf build build-test build-bench build-fuzz
