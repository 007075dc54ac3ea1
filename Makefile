# Thin front end over CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Warnings are errors in CI only: CI services set CI=true, and .ci/run sets
# ZELVANE_WERROR=ON. Every target of one build folder configures it alike,
# so that `make`, `make demo` and `make test` share their objects and a
# plain `make` never inherits -Werror from an earlier `make test`.
ZELVANE_WERROR ?= $(if $(filter true 1,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DZELVANE_WERROR=$(ZELVANE_WERROR) $(CMAKE_FLAGS)

.PHONY: all test demo bench clean

# The program alone; `make test` builds the rest.
all:
	$(CONFIGURE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zelvane

$(BUILD)/build.ninja:
	$(CONFIGURE)

test:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	./demo/run-demo $(BUILD)/zelvane

bench:
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target zelvane_bench zelvane zelvane_peak_rss zelvane_start_reference zelvane_launch
	$(BUILD)-bench/zelvane_bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-release $(BUILD)-nogtest build-fuzz

# --- Fuzzing: libFuzzer targets under ASan and UBSan, built by CMake with
# clang++ (ZELVANE_FUZZ) ---
# Each target runs FUZZ_SECONDS on a corpus in $(FUZZ_DIR)/corpus/<target>,
# seeded from fuzz/<target>/, and its executions a second are printed from
# libFuzzer's final stats; whatever it finds is saved to fuzz/<target>/,
# where the regression test of `make test` picks it up.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 4096
FUZZ_CXX ?= clang++
# Every target built, unless FUZZ_TARGETS="drives rewrite" names some.
FUZZ_TARGETS ?=
# More libFuzzer flags for every target, e.g. FUZZ_FLAGS=-len_control=0 to
# grow inputs to FUZZ_MAX_LEN at once, as the rates are measured.
FUZZ_FLAGS ?=

.PHONY: fuzz fuzz-build fuzz-run

fuzz-build:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DZELVANE_FUZZ=ON \
	  -DZELVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target zelvane_fuzz

fuzz: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run

# The targets as built last, without building them again.
fuzz-run:
	@status=0; \
	for t in $(or $(FUZZ_TARGETS),$(patsubst $(FUZZ_DIR)/%_fuzz,%,$(wildcard $(FUZZ_DIR)/*_fuzz))); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/found/$$t; \
	  dict=; [ -f fuzz/$$t.dict ] && dict=-dict=fuzz/$$t.dict; \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) \
	    -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/found/$$t/ $$dict $(FUZZ_FLAGS) \
	    $(FUZZ_DIR)/corpus/$$t fuzz/$$t 2>$(FUZZ_DIR)/$$t.log || { status=1; tail -40 $(FUZZ_DIR)/$$t.log; }; \
	  awk '/^stat::number_of_executed_units:/ { runs = $$2 } /^Done [0-9]+ runs in/ { secs = $$(NF - 1) } \
	    END { if (secs > 0) printf "== %s: %d runs in %d s, %d executions a second\n", t, runs, secs, runs / secs }' \
	    t=$$t $(FUZZ_DIR)/$$t.log; \
	  for f in $(FUZZ_DIR)/found/$$t/*; do \
	    [ -f "$$f" ] || continue; cp "$$f" fuzz/$$t/; rm -f "$$f"; \
	    echo "== $$t: saved fuzz/$$t/$${f##*/}"; status=1; \
	  done; \
	done; exit $$status

# --- Install and packages: the optimised program, built in $(BUILD)-release
# without the tests, installed by CMake's install rules (the program
# stripped); `make package` makes the .deb, the .rpm and the .tar.gz there ---
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install package release

release:
	cmake -S . -B $(BUILD)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_TESTS=OFF
	cmake --build $(BUILD)-release -j $(JOBS) --target zelvane

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)-release --strip --prefix "$(PREFIX)"

package: release
	cd $(BUILD)-release && cpack

# --- Lint: the folder stack's include rule, the layout of .clang-format
# over src/ and bench/, clang-tidy over the compile database, cppcheck over
# src/ ---
# clang-format 14, as CI installs it: another version lays some lines out
# otherwise. FORMAT_FILES names fewer files to check.
CLANG_FORMAT ?= clang-format
FORMAT_FILES ?= $(shell find src bench -name '*.cc' -o -name '*.h' | sort)

.PHONY: lint format-check

format-check:
	@$(CLANG_FORMAT) --version | grep -q 'version 14\.' || \
	  { echo "lint: $(CLANG_FORMAT) is not version 14: $$($(CLANG_FORMAT) --version)"; exit 1; }
	$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

lint: $(BUILD)/build.ninja
	tools/check-includes
	cmake -S . -B $(BUILD) >/dev/null
	$(MAKE) --no-print-directory format-check; format=$$?; \
	  run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '$(abspath src)/' >$(BUILD)/clang-tidy.log 2>&1; \
	  tidy=$$?; \
	  sed 's/\x1b\[[0-9;]*m//g' $(BUILD)/clang-tidy.log | grep -E '(warning|error):' | sort -u; \
	  cppcheck --quiet --std=c++17 --language=c++ --library=googletest --library=posix \
	    --enable=warning,performance,portability \
	    --error-exitcode=1 --inline-suppr --suppressions-list=.cppcheck-suppressions \
	    -j $(JOBS) -I src src; check=$$?; \
	  [ $$format -eq 0 ] && [ $$tidy -eq 0 ] && [ $$check -eq 0 ]
