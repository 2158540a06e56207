// The menu and the overlays.
#include "play_menu.h"

Menu_State menu;
