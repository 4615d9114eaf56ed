#pragma once
#include "platform/registry.h"

namespace barrage::game {

// Every behaviour class of the game, in one explicit list.
void registerGameClasses(Registry& registry);

}  // namespace barrage::game
