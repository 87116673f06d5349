BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 300

.PHONY: run test build deps fuzz

deps:
	@bash scripts/install_deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run_server.sh

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)
