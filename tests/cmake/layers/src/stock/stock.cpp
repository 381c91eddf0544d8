/*
 * Adds 1 to rules(), so the chain 1, 2 gives 3.
 */
#include "stock/stock.h"
#include "shop/rules.h"
int stock() { return rules() + 1; }
