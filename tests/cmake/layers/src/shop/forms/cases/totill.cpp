#include "till/till.h"
