#pragma once
// Message codes the kits themselves send.

#include <SupportDefs.h>

enum : uint32 {
    B_QUIT_REQUESTED = '_QRQ',  // asks a looper (or the application) to quit
    B_CANCEL = '_CNC',          // a file panel closed without a choice
    B_REFS_RECEIVED = '_RRC',   // default message of a file panel
    B_SAVE_REQUESTED = '_SAV',  // default message of a save panel
    B_MOUSE_DOWN = '_MDN',
    B_KEY_DOWN = '_KYD',
};
