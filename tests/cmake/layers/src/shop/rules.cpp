/*
 * Adds 1 to base(), which gives 2, used further up.
 */
#include "shop/rules.h"
#include "foundation/base/base.h"
int rules() { return base() + 1; }
