#pragma once
// Whether the game may end itself. A desktop closes its window; a page in a browser cannot close
// itself (the player closes the tab), so a platform without quitting provides
// QuitSupport{false} (runtime.provide<QuitSupport>(...)) and the game offers no Quit there.
// Without one, quitting exists.
namespace gorvo {

class Runtime;

struct QuitSupport {
    bool available = true;
};

bool canQuit(const Runtime& rt);

} // namespace gorvo
