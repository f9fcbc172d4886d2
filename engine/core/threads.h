#pragma once
// Whether this build may start helper threads. The browser build without pthreads cannot: a
// thread made there never runs, so waiting on it would hang the page. Work meant for helpers is
// done on the calling thread instead.

namespace gorvo {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHelperThreads = false;
#else
inline constexpr bool kHelperThreads = true;
#endif

} // namespace gorvo
