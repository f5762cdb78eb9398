#!/usr/bin/env bash
# run-atspi-check.sh SUBJECT: runs atspi_check.py on SUBJECT under a fresh X
# server and D-Bus session. Exits 77 (skipped) with the reason when a tool is
# missing; scripts/test.sh installs them all.
set -uo pipefail
here=$(dirname "$0")
# Debian's own Python, which python3-pyatspi installs into (not one earlier on PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3 || echo python3)
for tool in xvfb-run dbus-run-session xdotool "$python"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/test.sh installs it)"
    exit 77
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIPPED: python3-pyatspi is not installed (scripts/test.sh installs it)"
  exit 77
fi
# Display numbers from 157 up, clear of the other X tests' servers.
exec xvfb-run -a -n 157 -s "-screen 0 1024x768x24" \
  dbus-run-session -- env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
  "$python" "$here/atspi_check.py" "$1"
