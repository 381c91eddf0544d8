#pragma once
// The status panel lives with the message service, below the screens.
#include "foundation/common/statuspanel.h"
