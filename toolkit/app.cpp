#include "toolkit/app.h"

HGE* hge = nullptr;
