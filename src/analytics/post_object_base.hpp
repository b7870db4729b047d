#pragma once
// The posting routine shared by both flavours of posting object: started on the object's first
// frame, it sends the request, waits for it, parses a successful answer as JSON and either destroys
// the object (success) or keeps it, finished (failure). The request is released in every case.
// When the application quits with the request in flight, it gets up to kQuitGraceSeconds of real
// time to finish, so that a result posted just before quitting still arrives.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/web/web_request.hpp"

namespace Kelvaro::Roadvex {

class PostObjectBase : public roadvex::platform::Component {
 public:
  static constexpr double kQuitGraceSeconds = 2.0;

  std::string url;

  // Whether the routine has ended (the object is then destroyed or kept finished).
  bool Finished() const { return finished_; }

 protected:
  void onStart() override;
  void onApplicationQuit() override;
  void onDestroy() override { request_.reset(); }

  virtual std::unique_ptr<roadvex::platform::WebRequest> MakeRequest() = 0;
  // Whether a parsed answer to a successful request is passed on (else it is dropped).
  virtual bool Accepts(const nlohmann::json& answer) const = 0;
  virtual void Succeeded(const nlohmann::json& answer, roadvex::platform::WebRequest& request) = 0;
  virtual void Failed(roadvex::platform::WebRequest& request) = 0;

 private:
  roadvex::platform::Routine PostRoutine();
  // Everything after the request has completed.
  void Complete();
  void Report(const std::string& outcome);

  std::unique_ptr<roadvex::platform::WebRequest> request_;
  bool finished_ = false;
};

// A new scene object `name` with a posting object of type T set up to post `form` to `url`. The
// object survives level changes, so a post in flight is not lost to one.
template <class T>
T* StartPost(const std::string& name, const std::string& url, decltype(T::form) form,
             typename T::SuccessCallback SuccessAction, typename T::FailCallback FailAction) {
  auto& engine = roadvex::platform::Engine::current();
  auto* object = engine.createObject(name);
  engine.keepAcrossSceneLoads(object);
  T* post = object->template addComponent<T>();
  post->url = url;
  post->form = std::move(form);
  post->SuccessAction = std::move(SuccessAction);
  post->FailAction = std::move(FailAction);
  return post;
}

// The answer text trimmed of white space at both ends and parsed; throws a Failure naming `who`
// when it is not JSON.
nlohmann::json ParsePostAnswer(const std::string& text, const std::string& who);

}  // namespace Kelvaro::Roadvex
