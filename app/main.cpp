/*
 * Hands the command line to runApp and returns its result as the exit status.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return gorvo::runApp(argc, argv);
}
