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

# Only what the editor needs: the program, its print helper and its symbol sheet.
run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target tovelka BrevadiPrintHelper symbol_sheet -- --no-print-directory
	$(BUILD)/bin/tovelka

# The printing tests print on the CUPS-PDF printer that scripts/start-cups.sh
# sets up; without a print service they are skipped, and the run says so last.
PRINT_SERVICE_UP = LC_ALL=C lpstat -r 2>/dev/null | grep -q '^scheduler is running'
test: build
	@bash scripts/start-cups.sh || echo "make test: could not start the print service (see above)"
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure; status=$$?; \
	  if ! ( $(PRINT_SERVICE_UP) ); then \
	    echo; \
	    echo "make test: the PRINTING TESTS WERE SKIPPED: no print service (CUPS) is running."; \
	    echo "make test: start it with 'bash scripts/start-cups.sh' (as root or with sudo) and run 'make test' again."; \
	  fi; exit $$status

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOVELKA_SANITIZE=ON -DTOVELKA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	@bash scripts/start-cups.sh || echo "make test-asan: could not start the print service (see above)"
	@cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure; status=$$?; \
	  if ! ( $(PRINT_SERVICE_UP) ); then \
	    echo; \
	    echo "make test-asan: the PRINTING TESTS WERE SKIPPED: no print service (CUPS) is running."; \
	    echo "make test-asan: start it with 'bash scripts/start-cups.sh' (as root or with sudo) and run it again."; \
	  fi; exit $$status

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
