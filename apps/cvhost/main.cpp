// cvhost: the stand-in host on the command line.
#include <iostream>

#include "apps/cvhost/ScriptRunner.h"

int main(int argc, char** argv) { return halvory::cvhost::RunCvhost(argc, argv, std::cout, std::cerr); }
