// Linked into every executable of a LeakSanitizer build: the leak checker's suppressions and one
// runtime option. Three libraries below us keep a few small allocations for the life of the process
// on purpose: libdbus (loaded by SDL's X11 start-up), libasound (OpenAL's ALSA back end) and Mesa's
// GL driver. All three are unloaded again at exit, so the leak checker would see those allocations
// with no module name to suppress by. Keeping the libraries loaded lets the suppressions below name
// them; anything leaked by our own code, or by SDL, OpenAL or Bullet, still reports.
#include <dlfcn.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libasound.so\n"
         "leak:_dri.so\n";
}

// The runtime's __tls_get_addr hook takes any dynamic TLS block that happens to start 16 bytes into
// a page for one with the header of a glibc older than 2.25 and reads the two words before it as the
// block's bounds; the leak checker then scans that garbage range and dies at exit ("Tracer caught
// signal 11"), now and then, in any process that loads libraries with dynamic TLS (Mesa, OpenAL).
// Without the hook, only those libraries' dynamic TLS goes unscanned: our code's TLS is static.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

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
