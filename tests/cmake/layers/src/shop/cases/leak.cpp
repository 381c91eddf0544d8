#include "shop/forms/screen.h"
