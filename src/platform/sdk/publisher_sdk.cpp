/*
 * Routes design events and the initialisation signal through whichever adapter is installed, or
 * through a fallback built on first use. The default adapter finishes initialising from the
 * engine's frame-end call and appends events to a file; the fake keeps them in memory. Both also
 * raise the shared onDesignEvent.
 */
#include "platform/sdk/publisher_sdk.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {

namespace {
PublisherSdk* installed = nullptr;
}

PublisherSdk& PublisherSdk::instance() {
  if (installed) return *installed;
  static DefaultPublisherSdk fallback;
  return fallback;
}

void PublisherSdk::setInstance(PublisherSdk* sdk) { installed = sdk; }

DefaultPublisherSdk::DefaultPublisherSdk(Engine* engine, float initDelaySeconds)
    : engine_(engine), initAt_(Time::realtimeSinceStartup() + initDelaySeconds) {
  if (engine_) engine_->addSystem(this);
}

DefaultPublisherSdk::~DefaultPublisherSdk() {
  // Uninstalls itself so that instance() does not return a destroyed adapter.
  if (installed == this) installed = nullptr;
  if (engine_) engine_->removeSystem(this);
}

void DefaultPublisherSdk::onFrameEnd() {
  if (initialized_ || Time::realtimeSinceStartup() < initAt_) return;
  // Set before raising, so handlers already see isInitialized() as true and later frames do not
  // raise again.
  initialized_ = true;
  Engine::guard("publisher SDK initialisation", [this] { onInitializationFinished.raise(); });
}

void DefaultPublisherSdk::designEvent(const std::string& name, float value) {
  nlohmann::ordered_json line;
  line["name"] = name;
  line["value"] = value;
  const auto path = DataFolder::path() / kEventsFileName;
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Invalid UTF-8 in a name is replaced; by default dump would throw.
  out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out.flush();
  // A failed write only logs; listeners still get the event.
  if (!out) Log::warning("Cannot append design event to " + path.string());
  onDesignEvent.raise(name, value);
}

void FakePublisherSdk::designEvent(const std::string& name, float value) {
  events.emplace_back(name, value);
  onDesignEvent.raise(name, value);
}

void FakePublisherSdk::finishInitialization() {
  initialized = true;
  onInitializationFinished.raise();
}

}  // namespace roadvex::platform
