#pragma once
// The interface an A2L module is imported for, as the pages pass it to the import and the selection dialog.
enum A2lTargetInterface : int {
    A2L_TARGET_ETHERNET = 0,
    A2L_TARGET_CAN = 1,
};
