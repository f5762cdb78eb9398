/*
 * Turns a size argument into a store shape and ends the program if a number is missing or not
 * positive.
 */
#include "BenchKit.h"

namespace gfbench {

StoreShape ParseShape(const char* text, bool branching)
{
    // The 10 stays unless a third field is read: "500:20" keeps it, "500:20:4" sets 4.
    StoreShape shape = { 0, 0, 10 };
    if (branching) {
        const int fields = std::sscanf(text, "%d:%d:%d", &shape.bookmarks, &shape.folders,
            &shape.branching);
        if (fields < 2 || shape.bookmarks <= 0 || shape.folders <= 0 || shape.branching <= 0)
            Fail(std::string("a size is BOOKMARKS:FOLDERS[:BRANCHING], not \"") + text + "\"");
    } else if (std::sscanf(text, "%d:%d", &shape.bookmarks, &shape.folders) != 2
        || shape.bookmarks <= 0 || shape.folders <= 0) {
        Fail(std::string("a size is BOOKMARKS:FOLDERS, not \"") + text + "\"");
    }
    return shape;
}

}  // namespace gfbench
