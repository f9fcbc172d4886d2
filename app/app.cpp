#include "app/app.h"
namespace gorvo {
int runApp(int, char**) {
    return 0;
}
} // namespace gorvo
