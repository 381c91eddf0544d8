/*
 * Adds 1 to rules(), so base 1, rules 2, screen 3.
 */
#include "shop/forms/screen.h"
#include "shop/rules.h"
int screen() { return rules() + 1; }
