/*
 * Hands the command line unchanged to app_main, whose result becomes the process exit status.
 */
#include "src/lib/host.h"

int main(int argc, char** argv) { return quorrel::host::app_main(argc, argv); }
