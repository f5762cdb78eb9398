#pragma once
// The commands the wizard's buttons and file panels send to the application.
// The media buttons bring MSG_FWD, MSG_RWD and MSG_STP themselves.

#include <MediaButtons.h>
#include <SupportDefs.h>

enum : uint32 {
    MSG_SRC_REQUEST = 'FBsr',  // open the source file panel
    MSG_SRC_REFS = 'FBgs',     // a source location was chosen
    MSG_DST_REQUEST = 'FBds',  // open the destination file panel
    MSG_DST_REFS = 'FBgd',     // a destination location was chosen
    MSG_PREVIEW = 'FBpv',      // the ticks changed: find again what the export will do
};

// The list page's own buttons, handled by the window itself.
enum : uint32 {
    MSG_TICK_ALL = 'Ltka',        // tick every row
    MSG_UNTICK_ALL = 'Ltku',      // untick every row
    MSG_TICK_REPEATS = 'Ltkr',    // tick every repeat again
    MSG_UNTICK_REPEATS = 'Ltur',  // untick every repeat
};
