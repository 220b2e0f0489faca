/*
 * Hands the arguments to the runner and returns its exit code.
 */
#include "apps/vexa/runner.h"

int main(int argc, char** argv) {
    return vexa_app::Main(argc, argv);
}
