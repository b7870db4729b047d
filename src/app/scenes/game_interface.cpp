#include "app/scenes/game_interface.hpp"
