#pragma once
// Opening web pages of the game's makers in the device's browser. Only http and https addresses
// are opened, through SDL (no shell is involved); anything else, the empty address of the
// more-games buttons among them, is handed over and nothing opens. Headless, nothing opens.
#include <string>

namespace gorvo {

class Trace;

class WebLinks {
public:
    WebLinks(Trace* trace, bool openForReal) : trace_(trace), openForReal_(openForReal) {}
    // Traces url_opened with the address in every case; true when a browser was asked to open it.
    bool open(const std::string& address);
    // Whether an address is one we open: http:// or https:// with a host and no control characters.
    static bool isOpenable(const std::string& address);

private:
    Trace* trace_;
    bool openForReal_;
};

} // namespace gorvo
