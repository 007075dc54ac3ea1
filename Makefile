# Thin front end over CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all test demo bench clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	./demo/run-demo $(BUILD)/zelvane

bench:
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target zelvane_bench zelvane
	$(BUILD)-bench/zelvane_bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
