#include "screens/in_game_menu.h"

bool menuOpen = false;
