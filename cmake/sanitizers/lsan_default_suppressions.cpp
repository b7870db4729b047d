// Linked into every executable of a LeakSanitizer build. Three libraries below us keep a few small
// allocations for the life of the process on purpose: libdbus (loaded by SDL's X11 start-up),
// libasound (OpenAL's ALSA back end) and Mesa's GL driver. All three are unloaded again at exit,
// so the leak checker would see those allocations with no module name to suppress by. Keeping the
// libraries loaded lets the suppressions below name them; anything leaked by our own code, or by
// SDL, OpenAL or Bullet, still reports.
#include <dlfcn.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libasound.so\n"
         "leak:_dri.so\n";
}

namespace {
bool keepLoaded(const char* library) {
  return dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
}

bool keepLibrariesLoaded() {
  bool ok = keepLoaded("libdbus-1.so.3") & keepLoaded("libasound.so.2");
  // The GL driver is large: only processes that can open a window (a display is set) load it.
  if (std::getenv("DISPLAY") != nullptr) ok &= keepLoaded(ROADVEX_MESA_DRIVER);
  return ok;
}

[[maybe_unused]] const bool kLibrariesStayLoaded = keepLibrariesLoaded();
}  // namespace
