# Thin front end over CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all test demo bench clean

# The program alone; `make test` builds the rest.
all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target zelvane

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# Warnings are errors here, as in CI, though not in a plain `make`.
test:
	cmake -S . -B $(BUILD) -G Ninja -DZELVANE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	./demo/run-demo $(BUILD)/zelvane

bench:
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target zelvane_bench zelvane zelvane_peak_rss zelvane_start_reference
	$(BUILD)-bench/zelvane_bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-release $(BUILD)-nogtest build-fuzz

# --- Fuzzing: libFuzzer targets under ASan and UBSan, built with clang++ ---
# Each target runs FUZZ_SECONDS on a corpus in $(FUZZ_DIR)/corpus/<target>,
# seeded from fuzz/<target>/; whatever it finds is saved to fuzz/<target>/,
# where the regression test of `make test` picks it up.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++
FUZZ_TARGETS := keyword_reader text_reader area_line key_decoder
FUZZ_FLAGS := -std=c++17 -g -O1 -fno-omit-frame-pointer -Isrc \
  -fsanitize=address,undefined -fno-sanitize-recover=all
FUZZ_SRCS := src/testing/scripted_console.cc $(filter-out %_test.cc src/testing/% src/main/main.cc %_fuzz.cc, \
  $(shell find src -name '*.cc'))
FUZZ_OBJS := $(patsubst src/%.cc,$(FUZZ_DIR)/obj/%.o,$(FUZZ_SRCS))
FUZZ_BINS := $(FUZZ_TARGETS:%=$(FUZZ_DIR)/%_fuzz)

.PHONY: fuzz fuzz-build

$(FUZZ_DIR)/obj/%.o: src/%.cc
	@mkdir -p $(@D)
	$(FUZZ_CXX) $(FUZZ_FLAGS) -fsanitize=fuzzer-no-link -MMD -MP -c $< -o $@

$(FUZZ_DIR)/%_fuzz: src/fuzz/%_fuzz.cc $(FUZZ_OBJS)
	$(FUZZ_CXX) $(FUZZ_FLAGS) -fsanitize=fuzzer $^ -o $@

-include $(FUZZ_OBJS:.o=.d)

fuzz-build: $(FUZZ_BINS)

fuzz:
	$(MAKE) -j $(JOBS) fuzz-build
	@mkdir -p $(FUZZ_DIR)/tmp; status=0; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/found/$$t; \
	  dict=; [ -f fuzz/$$t.dict ] && dict=-dict=fuzz/$$t.dict; \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  TMPDIR=$(abspath $(FUZZ_DIR))/tmp $(FUZZ_DIR)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=8192 -timeout=10 -artifact_prefix=$(FUZZ_DIR)/found/$$t/ $$dict \
	    $(FUZZ_DIR)/corpus/$$t fuzz/$$t || status=1; \
	  for f in $(FUZZ_DIR)/found/$$t/*; do \
	    [ -f "$$f" ] || continue; cp "$$f" fuzz/$$t/; rm -f "$$f"; \
	    echo "== $$t: saved fuzz/$$t/$${f##*/}"; status=1; \
	  done; \
	done; exit $$status

# --- Install: the program (optimised, stripped), its manual page and its
# bash completion, under $(DESTDIR)$(PREFIX) ---
PREFIX ?= /usr/local
DESTDIR ?=
COMPLETIONS := $(DESTDIR)$(PREFIX)/share/bash-completion/completions

.PHONY: install

install:
	cmake -S . -B $(BUILD)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_TESTS=OFF
	cmake --build $(BUILD)-release -j $(JOBS) --target zelvane
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 $(COMPLETIONS)
	install -s -m 755 $(BUILD)-release/zelvane $(DESTDIR)$(PREFIX)/bin/zelvane
	install -m 644 doc/zelvane.1 $(DESTDIR)$(PREFIX)/share/man/man1/zelvane.1
	install -m 644 doc/zelvane.bash-completion $(COMPLETIONS)/zelvane

# --- Lint: the folder stack's include rule, clang-tidy over the compile
# database, cppcheck over src/ ---
.PHONY: lint

lint: $(BUILD)/build.ninja
	tools/check-includes
	cmake -S . -B $(BUILD) >/dev/null
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '$(abspath src)/' >$(BUILD)/clang-tidy.log 2>&1; \
	  tidy=$$?; \
	  sed 's/\x1b\[[0-9;]*m//g' $(BUILD)/clang-tidy.log | grep -E '(warning|error):' | sort -u; \
	  cppcheck --quiet --std=c++17 --language=c++ --library=googletest --library=posix \
	    --enable=warning,performance,portability \
	    --error-exitcode=1 --inline-suppr --suppressions-list=.cppcheck-suppressions \
	    -j $(JOBS) -I src src; check=$$?; \
	  [ $$tidy -eq 0 ] && [ $$check -eq 0 ]
