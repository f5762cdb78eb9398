#!/usr/bin/env bash
# Lays out two small bookmark stores to try Gleanfold on, under samples/:
#   samples/Favorites    an Explorer Favorites tree of ".url" files
#   samples/NetPositive  a NetPositive tree: empty files whose URL and title
#                        are typed attributes (user extended attributes)
#   samples/bookmarks.html  a Netscape bookmark file, as Firefox exports one
#   samples/Converted    an empty folder to export into
# git keeps no extended attributes, so the stores are made here, afresh each run.
set -euo pipefail
cd "$(dirname "$0")/.."
samples=samples
rm -rf "$samples/Favorites" "$samples/NetPositive" "$samples/bookmarks.html"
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

cat > "$samples/bookmarks.html" <<'HTML'
<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file.
     It will be read and overwritten.
     DO NOT EDIT! -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>

<DL><p>
    <DT><A HREF="https://www.debian.org/" ADD_DATE="1700000000" LAST_MODIFIED="1700000000">Debian</A>
    <DT><H3 ADD_DATE="1700000001" LAST_MODIFIED="1700000002" PERSONAL_TOOLBAR_FOLDER="true">Bookmarks Toolbar</H3>
    <DL><p>
        <DT><A HREF="https://mail.example/" ADD_DATE="1700000003">Mail</A>
        <DT><A HREF="https://wiki.example/?page=Start&amp;lang=en" ADD_DATE="1700000004" SHORTCUTURL="w">Team wiki</A>
    </DL><p>
    <HR>
    <DT><H3 ADD_DATE="1700000005" LAST_MODIFIED="1700000006">Reading</H3>
    <DD>For the weekend
    <DL><p>
        <DT><A HREF="https://paper.example/" ADD_DATE="1700000007">A paper on caf&eacute;s</A>
        <DD>Long, but worth it
    </DL><p>
</DL>
HTML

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
