/*
 * Passes the command line to RunOrvo and returns its exit status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return orvo::RunOrvo(argc, argv); }
