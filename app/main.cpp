/*
 * Enters the web build under Emscripten and the ordinary app elsewhere.
 */
#include "app/app.h"
#include "app/web.h"

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    return gorvo::runWeb(argc, argv);
#else
    return gorvo::runApp(argc, argv);
#endif
}
