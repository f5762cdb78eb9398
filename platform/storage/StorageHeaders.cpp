// Placeholder unit so the library builds while the classes are written.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <StorageDefs.h>
