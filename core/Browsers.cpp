#include "Browsers.h"

const char* const PATH_NETPOSITIVE = "/boot/home/config/settings/NetPositive/Bookmarks";
const char* const PATH_NETSCAPE = "<Netscape-Dir>/User/Bookmarks";
const char* const PATH_EXPLORER = "<C:/WINDOWS>/Favorites";
const char* const PATH_OPERA = "/boot/home/config/settings/Opera/Opera.adr";
