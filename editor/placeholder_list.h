// The list models moved to core, where the robot tools share them.
#pragma once
#include "core/placeholder_list.h"
