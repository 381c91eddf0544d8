/*
 * Returns the constant 1, the bottom value the sums above build on.
 */
#include "foundation/base/base.h"
int base() { return 1; }
