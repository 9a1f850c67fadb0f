# Thin wrapper over CMake: `make run` and `make test` do all of the set-up on a fresh Debian machine.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz fuzz-build format format-check clean sanitize install package pictures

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

# The host code once more under AddressSanitizer and UndefinedBehaviorSanitizer. The build runs
# foliant too (the deliverables, the pictures), so Unicorn's own leak is suppressed there as well.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIANT_SANITIZE=ON
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/unicorn.lsan:print_suppressions=0 cmake --build $(BUILD)-sanitize -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/unicorn.lsan:print_suppressions=0 ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

# The README's pictures (the guide, and the Markdown sample), made again as built, into doc/.
pictures: build
	cp $(BUILD)/doc/guide-*.png $(BUILD)/doc/markdown-*.png doc/

# The figures, with the ratios to two earlier builds taken side by side in the same run: the PC's
# against BENCH_PC_BASE and foliant html's against BENCH_HTML_BASE (built once each, from this
# clone's history, under $(BUILD)-baselines), and the PC's fuzz target run as one worker for
# BENCH_FUZZ_SECONDS. BENCH_FLAGS adds foliant_bench options.
BENCH_PC_BASE ?= 50235ee
BENCH_HTML_BASE ?= f2ef324
BENCH_FUZZ_SECONDS ?= 60
BENCH_FLAGS ?=
bench: build fuzz-build
	@args="--fuzz-pc $(FUZZ_DIR)/tests/fuzz/fuzz_pc --fuzz-seconds $(BENCH_FUZZ_SECONDS)"; \
	if pc=$$(sh bench/baseline.sh $(BENCH_PC_BASE) $(BUILD)-baselines); then \
	  args="$$args --compare $$pc"; \
	  if html=$$(sh bench/baseline.sh $(BENCH_HTML_BASE) $(BUILD)-baselines); then \
	    args="$$args --compare-html $$html"; fi; \
	fi; \
	echo $(BUILD)/bench/foliant_bench $$args $(BENCH_FLAGS); \
	$(BUILD)/bench/foliant_bench $$args $(BENCH_FLAGS)

# The three fuzz targets for FUZZ_SECONDS each: the builder without the PC (fast), program files
# in the PC, seeded with the three deliverables as built, and the Markdown layer. Each worker may
# hold 1 GiB; past it, libFuzzer reports the input as a finding. Found inputs go to
# $(BUILD)-fuzz/corpus-*, findings to $(BUILD)-fuzz/artifacts. FUZZ_FLAGS adds libFuzzer options (e.g. -workers=8 -jobs=8).
# The builder's fuzzer favours quick inputs (entropic_scale_per_exec_time) and, with an RSS limit
# given, purges the allocator's caches once a worker passes half of it, so its memory stays flat.
# The PC's machines live from one input to the next, so no input frees all it allocated: its
# fuzzer looks for leaks at exit only, where a leak check after every such input made most of
# its time.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?=
FUZZ_DIR = $(BUILD)-fuzz
fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DFOLIANT_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_builder fuzz_pc fuzz_markdown deliverables

fuzz: fuzz-build
	mkdir -p $(FUZZ_DIR)/corpus-builder $(FUZZ_DIR)/corpus-pc $(FUZZ_DIR)/seeds-pc \
	  $(FUZZ_DIR)/corpus-markdown $(FUZZ_DIR)/artifacts
	cp $(FUZZ_DIR)/deliverables/*.EXE $(FUZZ_DIR)/seeds-pc/
	$(FUZZ_DIR)/tests/fuzz/fuzz_builder -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=8192 \
	  -entropic_scale_per_exec_time=1 -rss_limit_mb=1024 \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/builder- $(FUZZ_FLAGS) $(FUZZ_DIR)/corpus-builder tests/fuzz/corpus
	$(FUZZ_DIR)/tests/fuzz/fuzz_pc -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=65536 \
	  -rss_limit_mb=1024 -detect_leaks=0 \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/pc- $(FUZZ_FLAGS) $(FUZZ_DIR)/corpus-pc $(FUZZ_DIR)/seeds-pc tests/fuzz/corpus
	$(FUZZ_DIR)/tests/fuzz/fuzz_markdown -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=65536 \
	  -rss_limit_mb=1024 -artifact_prefix=$(FUZZ_DIR)/artifacts/markdown- $(FUZZ_FLAGS) \
	  $(FUZZ_DIR)/corpus-markdown tests/fuzz/corpus-markdown

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(BUILD)-baselines

# Fails when a file drifts from .clang-format.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
