# The Debian packages each command needs; sourced by run.sh, test.sh and .ci/run.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev attr pkgconf libgumbo-dev
  rapidjson-dev nettle-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth xdotool imagemagick
  dbus-daemon at-spi2-core python3-pyatspi chromium)
