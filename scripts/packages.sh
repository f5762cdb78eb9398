# shellcheck shell=bash
# The Debian packages each command needs; sourced by run.sh, test.sh and
# check-package.sh, which use the lists (hence no use here).
# shellcheck disable=SC2034
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev attr pkgconf libgumbo-dev libpugixml-dev
  libsqlite3-dev libglib2.0-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth xdotool imagemagick
  dbus-daemon at-spi2-core python3-pyatspi openbox x11-utils shellcheck firefox-esr python3)
