# make        builds build/rcvdesk and build/r7000sim
# make test   installs what is missing, builds with sanitizers, runs every test
# make demo   runs rcvdesk against the simulated receiver in demo/
# make bench  builds and runs the benchmarks
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc)

.PHONY: all test demo bench clean deps

all:
	@test -f build/CMakeCache.txt || cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target rcvdesk r7000sim

deps:
	@tools/install-deps.sh

test: deps
	@test -f build-test/CMakeCache.txt || cmake -S . -B build-test $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja") \
	  -DCMAKE_BUILD_TYPE=Debug -DRCV_SANITIZE=ON -DRCV_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

demo: all
	@tools/demo.sh

bench:
	@test -f build-bench/CMakeCache.txt || cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target benchmarks line_bench
	build-bench/benchmarks
	build-bench/line_bench

clean:
	rm -rf build build-test build-bench
