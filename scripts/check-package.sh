#!/usr/bin/env bash
# Validates the desktop entry and metainfo, builds the Debian package, installs it with
# apt-get and checks that the installed program starts (under Xvfb). Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" dpkg-dev file xvfb xauth \
  desktop-file-utils appstream

echo "-- validating the desktop entry and the metainfo"
desktop-file-validate data/com.quorrin.Gleanfold.desktop
appstreamcli validate --no-net data/com.quorrin.Gleanfold.metainfo.xml

echo "-- building the package"
build="build-package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGLEANFOLD_BUILD_TESTS=OFF -DGLEANFOLD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/gleanfold_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/gleanfold_*.deb)
dpkg-deb --field "$deb" Package Version Depends

echo "-- installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
test -x /usr/bin/gleanfold
desktop-file-validate /usr/share/applications/com.quorrin.Gleanfold.desktop
test -f /usr/share/icons/hicolor/48x48/apps/com.quorrin.Gleanfold.png

echo "-- starting the installed program under Xvfb"
# The inner shell expands $pid and $!, not this one.
# shellcheck disable=SC2016
xvfb-run -a sh -c '/usr/bin/gleanfold & pid=$!; sleep 3; kill -0 $pid && kill $pid' \
  || { echo "the installed gleanfold did not keep running"; exit 1; }
echo "package check passed"
