/*
 * Adds 2 to base() directly, giving 3 without using rules().
 */
#include "till/till.h"
#include "foundation/base/base.h"
int till() { return base() + 2; }
