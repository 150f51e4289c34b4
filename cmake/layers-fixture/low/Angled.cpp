#include <high/Window.h>
