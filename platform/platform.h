#pragma once
// Everything a behaviour may use. Each class here has one engine access point, `friend class World`
// (the world and its nested scene builder); engine-only state (physics ids, dirty flags) lives in
// the engine, not in these headers.
#include "platform/ads.h"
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
