# Tovelka: make run | make test | make bench | make fuzz | make install
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=

.PHONY: deps configure build run test test-asan bench fuzz install clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	$(BUILD)/bin/tovelka

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOVELKA_SANITIZE=ON -DTOVELKA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure

bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/tovelka-bench $(BENCH_ARGS)

# The map file reader under libFuzzer (clang, ASan, UBSan) for FUZZ_TIME seconds,
# starting from the seed maps in tools/fuzz/corpus. Findings go to
# $(FUZZ_BUILD)/artifacts.
FUZZ_TIME ?= 600
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTOVELKA_FUZZ=ON -DTOVELKA_TESTS=OFF -DTOVELKA_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target tovelka-fuzz-mapfile -- --no-print-directory
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=tools/fuzz/ubsan.supp ASAN_OPTIONS=detect_leaks=1 \
	  $(FUZZ_BUILD)/bin/tovelka-fuzz-mapfile $(FUZZ_BUILD)/corpus tools/fuzz/corpus \
	  -dict=tools/fuzz/mapfile.dict -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
	  -max_total_time=$(FUZZ_TIME) -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
