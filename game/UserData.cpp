#include "game/UserData.h"
