#include "stock/stock.h"
