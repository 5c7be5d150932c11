# The two commands of the README: `make run` and `make test`. Both install what is missing first.
PRESET ?= dev
BUILD := build/$(PRESET)
EXAMPLE := build/example/Example Event.fcpxml

.PHONY: all bootstrap configure build run test bench install package clean

all: build

bootstrap:
	scripts/bootstrap

configure: bootstrap
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

run: build
	scripts/prepare-example build/example >/dev/null
	$(BUILD)/app/quorvane "$(EXAMPLE)"

test: build
	ctest --preset $(PRESET)

bench: bootstrap
	cmake --preset release
	cmake --build --preset release
	build/release/bench/bench_core
	build/release/bench/bench_workspace
	build/release/bench/bench_window
	build/release/bench/bench_media
	build/release/bench/bench_content
	bench/compare-xmllint build/release

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	-update-desktop-database $(PREFIX)/share/applications 2>/dev/null
	-update-mime-database $(PREFIX)/share/mime 2>/dev/null

# A Debian package on Linux (build/release/quorvane_VERSION_ARCH.deb), a disk image with
# Quorvane.app on macOS (build/release/Quorvane-VERSION.dmg).
package: bootstrap
	cmake --preset release
	cmake --build --preset release
	cd build/release && cpack

clean:
	rm -rf build
