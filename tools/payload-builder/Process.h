// Running another program.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

// Runs args[0] (a path) with the other arguments, its standard output dropped, and waits for it
// to end. Its exit code, or -1 when it did not start or end by itself; usage, when given, gets
// what it used (its peak memory among them).
int RunQuietly(std::vector<std::string> args, rusage* usage = nullptr);
