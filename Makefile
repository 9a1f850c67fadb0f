# Thin wrapper over CMake: `make run` and `make test` do all of the set-up on a fresh Debian machine.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz format format-check clean sanitize install package

all: build

deps:
	@sh cmake/install_deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/cli/foliant run $(BUILD)/deliverables/GUIDE.EXE

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# foliant, its manual page, its shell completions and the deliverables under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package in $(BUILD)/package, for apt install ./foliant_*.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The host code once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIANT_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/unicorn.lsan ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/foliant_bench

FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DFOLIANT_FUZZ=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_build
	mkdir -p $(BUILD)-fuzz/fuzz-corpus $(BUILD)-fuzz/artifacts
	$(BUILD)-fuzz/tests/fuzz/fuzz_build -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	  -artifact_prefix=$(BUILD)-fuzz/artifacts/ $(BUILD)-fuzz/fuzz-corpus tests/fuzz/corpus

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz

# Fails when a file drifts from .clang-format.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
