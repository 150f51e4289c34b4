#include "../low/Rule.h"
#include "low/Rule.h"
