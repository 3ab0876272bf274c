// How a long operation of an NXT window (a tool window's mode, a brick window's operation) is
// stepped: started, one step per idle pass, stopped.
#pragma once

enum ENxtStepEvent : int {
    STEP_EVENT_START = 0,
    STEP_EVENT_IDLE = 1,
    STEP_EVENT_STOP = 2,
};
