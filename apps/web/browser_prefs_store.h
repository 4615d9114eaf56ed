#pragma once
// The preference store of the page: values in the browser's IndexedDB, through browser_store.js.
#include <memory>

#include "engine/prefs/prefs_store.h"

namespace barrage {

std::unique_ptr<PrefsStore> openBrowserPrefsStore();
// Why the browser's storage refuses writes now, in the player's words; empty while it takes them.
std::string browserStoreFailure();

}  // namespace barrage
