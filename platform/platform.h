#pragma once
// Everything a behaviour may use.
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/errors.h"
#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/value.h"
