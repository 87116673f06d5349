BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 300

WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_ARGS ?= -DDROVAK_WERROR=ON

.PHONY: run test build deps fuzz windows windows-deps test-windows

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

windows-deps: deps
	@bash scripts/windows_deps.sh

# The Windows programs, cross-built with mingw-w64, in $(WINDOWS_BUILD)/bin.
windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(WINDOWS_CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows suites under wine, then the Linux programs against the Windows ones.
test-windows: windows build
	@bash scripts/test_windows.sh $(WINDOWS_BUILD) $(BUILD) $(JOBS)
