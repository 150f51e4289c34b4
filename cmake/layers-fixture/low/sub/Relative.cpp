#include "../../high/Window.h"
