#!/usr/bin/env bash
# Lays out two small bookmark stores to try Gleanfold on, under samples/:
#   samples/Favorites    an Explorer Favorites tree of ".url" files
#   samples/NetPositive  a NetPositive tree: empty files whose URL and title
#                        are typed attributes (user extended attributes)
#   samples/Converted    an empty folder to export into
# git keeps no extended attributes, so the stores are made here, afresh each run.
set -euo pipefail
cd "$(dirname "$0")/.."
samples=samples
rm -rf "$samples/Favorites" "$samples/NetPositive"
mkdir -p "$samples/Favorites" "$samples/NetPositive" "$samples/Converted"

favorite() { # favorite FILE URL
  mkdir -p "$(dirname "$samples/Favorites/$1")"
  printf '[InternetShortcut]\r\nURL=%s\r\n' "$2" > "$samples/Favorites/$1.url"
}
favorite "Debian" "https://www.debian.org/"
favorite "News/Weather" "https://weather.example/"
favorite "News/Daily Paper" "https://paper.example/today"
favorite "Work/Wiki" "https://wiki.example/"
favorite "Work/Mail" "https://mail.example/"
favorite "Work/Projects/Gleanfold" "https://gleanfold.example/"

# A typed text attribute as the storage layer keeps it: "user.haiku." and the
# name; the value is the 4-byte type code 'CSTR' in this machine's (little-endian)
# byte order, then the text and its NUL.
typed_text() { # typed_text FILE NAME TEXT
  local hex
  hex=$(printf 'RTSC%s' "$3" | od -An -v -tx1 | tr -d ' \n')
  setfattr -n "user.haiku.$2" -v "0x${hex}00" "$1"
}
netpositive() { # netpositive FILE TITLE URL
  local file="$samples/NetPositive/$1"
  mkdir -p "$(dirname "$file")"
  : > "$file"
  typed_text "$file" "BEOS:TYPE" "application/x-vnd.Be-bookmark"
  typed_text "$file" "BEOS:PREF_APP" "application/x-vnd.Be-NPOS"
  typed_text "$file" "META:url" "$3"
  typed_text "$file" "META:title" "$2"
}
if ! netpositive "Debian" "Debian" "https://www.debian.org/" 2>/dev/null; then
  echo "note: this file system refuses user extended attributes; samples/NetPositive stays empty" >&2
  exit 0
fi
netpositive "Search" "Search the web" "https://search.example/"
netpositive "Music/Radio" "Radio" "https://radio.example/"
netpositive "Music/Concerts" "Concerts near me" "https://concerts.example/"
netpositive "Reading/Library" "Library" "https://library.example/"
