/*
 * Passes a web address to the device's browser: open() traces the address first, then gives up if
 * isOpenable() refuses it, if this object is not to open pages for real, or if SDL fails.
 */
#include "engine/platform/links.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"

#include <SDL.h>

namespace gorvo {

bool WebLinks::isOpenable(const std::string& a) {
    std::string rest;
    if (a.rfind("https://", 0) == 0)
        rest = a.substr(8);
    else if (a.rfind("http://", 0) == 0)
        rest = a.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || a.size() > 2048) return false;
    // Bytes are compared as unsigned, so those of UTF-8 text pass; the lower bound refuses the
    // space too.
    for (unsigned char c : a)
        if (c < 0x21 || c == 0x7f) return false;
    return true;
}

bool WebLinks::open(const std::string& address) {
    if (trace_) trace_->emit("url_opened", {{"address", address}});
    if (!isOpenable(address)) {
        if (!address.empty())
            logWarning("not opening \"" + address + "\": only http and https addresses are opened");
        return false;
    }
    if (!openForReal_) return false;
    if (SDL_OpenURL(address.c_str()) != 0) {
        logWarning("cannot open " + address + ": " + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace gorvo
