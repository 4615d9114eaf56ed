#pragma once
// The scene contract as the registry holds it: every class, its fields with their types and
// defaults, its operations and routines. docs/scenes.md carries the table form, which a test keeps
// equal to what the registry says.
#include <string>

#include "platform/registry.h"

namespace barrage {

// A class a paragraph: each member on a line of its own, hidden fields and class-wide ones marked.
std::string classList(const Registry& registry);
// One row a class: the fields scene data sets, with their defaults, and the operations controls
// reach.
std::string classTable(const Registry& registry);

}  // namespace barrage
