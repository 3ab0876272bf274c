// How many message boxes are up now: the robot windows hold their steps while one is, so that a
// box of theirs never stacks on another.
#pragma once

namespace platform {

// Message boxes and don't-show-again boxes shown through the modal hook, however deep.
int MessageBoxesShowing();

} // namespace platform
