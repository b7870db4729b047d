/*
 * Ticks the registered objects in order, once per dispatch, with one try block around the whole
 * loop so that a throwing member cannot escape into the engine callback.
 */
#include "game/update_manager.hpp"

#include <exception>
#include <string>

#include "platform/core/log.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Log;

void UpdateManager::Dispatch() {
  try {
    // ordered() returns the live vector, so a Register call from inside Tick could invalidate this
    // loop's iterators.
    for (ITickable* t : hashTickables.ordered()) t->Tick();
  } catch (const std::exception& e) {
    Log::error(e.what());
  } catch (...) {
    Log::error("unknown failure in UpdateManager tick");
  }
}

void FixedUpdateManager::Dispatch() {
  try {
    for (IFixedTickable* t : fixedHashTickables.ordered()) t->FixedTick();
  } catch (const std::exception& e) {
    Log::error(e.what());
  } catch (...) {
    Log::error("unknown failure in FixedUpdateManager tick");
  }
}

}  // namespace Kelvaro::Roadvex
