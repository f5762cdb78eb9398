# The Debian packages each command needs; sourced by run.sh, test.sh and .ci/run.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev attr pkgconf libgumbo-dev libpugixml-dev
  libsqlite3-dev libglib2.0-dev libicu-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth xdotool imagemagick
  dbus-daemon at-spi2-core python3-pyatspi
  firefox-esr python3)
