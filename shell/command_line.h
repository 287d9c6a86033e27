// The program's command line: --help, --version, and where and how Ctrl+S saves. Parsed before
// the window opens, so a mistyped option never starts the full-screen program.
#pragma once

// Applies the options. False when the program must not start: --help or --version printed
// (exit code 0), or an option refused in one line on standard error (exit code 2).
bool HandleCommandLine(int argc, const char* const* argv, int* exitCode);
