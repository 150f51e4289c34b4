#include "Rule.h"
#include "low/Rule.h"
