/* Linked into every program of the sanitizer build: the game, the tests, and so the game the
   tests start. */

/* Exit codes no path of the game uses, so that a finding never passes for one of the game's own
   answers. ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still add to these or override them. */
const char* __asan_default_options(void) { return "detect_leaks=1:exitcode=86"; }
const char* __ubsan_default_options(void) { return "exitcode=87:halt_on_error=1:print_stacktrace=1"; }
const char* __lsan_default_options(void) { return "suppressions=" STOMRAX_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

/* SDL and EGL unload the GL driver when a window or context goes, but leaks are only looked for
   when the process ends: by then the driver's code is gone, and what it still holds is reported
   from an unknown module that no suppression can name. Kept loaded, the driver's memory is
   reachable from its globals or attributed to its module. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
