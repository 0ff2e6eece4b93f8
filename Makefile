# Quorbel Builder 2.0 for Linux.
#   make run    installs what is needed, builds and starts the editor
#   make test   installs what is needed, builds and runs every test (under Xvfb)
#   make fuzz   builds the fuzz targets (clang, libFuzzer) and runs each briefly
#               on its seeds; FUZZ_SECONDS=300 runs them longer

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
SCREEN     ?= 1280x1024
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# The compiler cache sees paths below the checkout as relative, so clones in
# other folders (CI's) reuse each other's objects.
export CCACHE_BASEDIR ?= $(CURDIR)

DEB_PACKAGES := build-essential cmake ninja-build ccache pkg-config bison \
	libcoin-dev libsimage-dev qt6-base-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libassimp-dev \
	zlib1g-dev libjpeg-dev libopenal-dev libavformat-dev libavcodec-dev \
	libswscale-dev libswresample-dev libavutil-dev libgtest-dev libgmock-dev \
	libbenchmark-dev libmujs-dev duktape-dev libxtst-dev libxfixes-dev xvfb xauth fonts-liberation mesa-utils libgl1-mesa-dri

.PHONY: all deps bench-deps build build-asan build-fuzz test test-asan fuzz run bench clean

# The fuzz targets: clang and its libFuzzer runtime.
DEB_PACKAGES += clang libclang-rt-14-dev

all: build

# What the benchmarks alone use: another VRML viewer that the start-up case
# is timed against.
BENCH_PACKAGES := view3dscene

# Installs the Debian packages named in $(1) that are missing. Idempotent:
# does nothing when all are present; refreshes the package lists when they
# are missing or older than a day.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  if [ -z "$$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -1)" ]; then \
	    $$SUDO apt-get update; fi; \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing; \
	fi
endef

# Installs every Debian package the build and the tests need.
deps:
	$(call install_missing,$(DEB_PACKAGES))

bench-deps:
	$(call install_missing,$(BENCH_PACKAGES))

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_ENGINE_ONLY=ON -DQB_BENCH=OFF $(CMAKE_ARGS)

build-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Every test of the normal build under Xvfb, once each, then the engine tests
# again with the sanitizers. Under Xvfb every display test must run: one that
# reports Skipped fails the run.
test: deps
	$(MAKE) --no-print-directory build
	cd $(BUILD) && { ALSOFT_DRIVERS=null \
	  xvfb-run -a -s "-screen 0 $(SCREEN)x24 -noreset" ctest --output-on-failure -j $(JOBS) --timeout 300 2>&1; \
	  echo $$? > ctest.rc; } | tee ctest.log; \
	  rc=$$(cat ctest.rc); [ "$$rc" = 0 ] || exit $$rc; \
	  if grep -q '\*\*\*Skipped' ctest.log; then echo "A display test was skipped under Xvfb."; exit 1; fi
	$(MAKE) --no-print-directory test-asan

test-asan: build-asan
	cd $(ASAN_BUILD) && ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L headless --timeout 600

# The engine instrumented for libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer; no tests, only the targets of fuzz/.
$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	  -DQB_FUZZ=ON -DQB_ENGINE_ONLY=ON -DQB_BENCH=OFF $(CMAKE_ARGS)

build-fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each target runs FUZZ_SECONDS on its seeds (fuzz/*.seeds); a crash, a leak
# or a hang fails, and the input that did it is kept in $(FUZZ_BUILD)/fuzz-out.
fuzz: deps
	$(MAKE) --no-print-directory build-fuzz
	ALSOFT_DRIVERS=null fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: deps
	$(MAKE) --no-print-directory build
	@if [ -x $(BUILD)/app/qbbuild ]; then exec $(BUILD)/app/qbbuild $(WORLD); \
	else echo "The editor is not built yet: only the scene engine and its tests exist so far."; fi

bench: deps bench-deps
	$(MAKE) --no-print-directory build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] || continue; \
	  echo "== $$b"; QB_BENCH_SMALL=1 ALSOFT_DRIVERS=null xvfb-run -a "$$b" --benchmark_min_time=0.01 || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
