#include "platform/core/routine.hpp"

#include "platform/core/time.hpp"

namespace roadvex::platform {

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = RoutineWait::GameTime;
  until = static_cast<double>(Time::time()) + w.seconds;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = RoutineWait::RealTime;
  until = static_cast<double>(Time::realtimeSinceStartup()) + w.seconds;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::NextFrame;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitEndOfFrame) {
  wait = RoutineWait::EndOfFrame;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = RoutineWait::Until;
  condition = std::move(w.condition);
  suspendedFrame = Time::frameCount();
  return {};
}

}  // namespace roadvex::platform
