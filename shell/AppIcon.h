#pragma once

#include <QIcon>

// The program's icon (the same picture the desktop menu shows).
QIcon appIcon();
