#include "shop/rules.h"
