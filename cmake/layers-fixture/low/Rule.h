#pragma once
#include "low/Rule.h"
#include <QString>
