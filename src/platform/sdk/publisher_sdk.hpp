#pragma once
// The publisher's analytics and ads SDK behind a small adapter: whether it is initialised, an
// initialisation-finished event, and design events (a name and a value).
//
// Wiring in the app:
//   DefaultPublisherSdk sdk(engine);      // an engine system; initialises shortly after start-up
//   PublisherSdk::setInstance(&sdk);
// Tests use FakePublisherSdk.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/event.hpp"

namespace roadvex::platform {

class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;

  virtual bool isInitialized() const = 0;
  virtual void designEvent(const std::string& name, float value) = 0;

  // Raised once when initialisation finishes.
  Event<> onInitializationFinished;

  // Every design event sent through any adapter (for the app's trace).
  static inline Event<std::string, float> onDesignEvent;

  // The adapter in use; without setInstance a default adapter that no engine drives (it never
  // reports itself initialised but still records design events).
  static PublisherSdk& instance();
  // Null restores the fallback. The caller keeps `sdk` alive while it is installed.
  static void setInstance(PublisherSdk* sdk);
};

// Reports itself initialised at the end of the first frame at least `initDelaySeconds` of real time
// after its creation; appends every design event as one JSON line {"name":...,"value":...} to
// "sdk-events.jsonl" in the data folder.
class DefaultPublisherSdk : public PublisherSdk, public EngineSystem {
 public:
  static constexpr const char* kEventsFileName = "sdk-events.jsonl";

  // Without an engine nothing drives initialisation.
  explicit DefaultPublisherSdk(Engine* engine = nullptr, float initDelaySeconds = 0.1f);
  ~DefaultPublisherSdk() override;
  DefaultPublisherSdk(const DefaultPublisherSdk&) = delete;
  DefaultPublisherSdk& operator=(const DefaultPublisherSdk&) = delete;

  bool isInitialized() const override { return initialized_; }
  void designEvent(const std::string& name, float value) override;

  void onFrameEnd() override;

 private:
  Engine* engine_;
  float initAt_;
  bool initialized_ = false;
};

// A test double: initialisation is finished by the test; design events are recorded.
class FakePublisherSdk : public PublisherSdk {
 public:
  bool initialized = false;
  std::vector<std::pair<std::string, float>> events;

  bool isInitialized() const override { return initialized; }
  void designEvent(const std::string& name, float value) override;
  void finishInitialization();
};

}  // namespace roadvex::platform
