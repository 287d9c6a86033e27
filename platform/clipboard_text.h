// The clipboard's text as a Windows program receives it for CF_TEXT, from UTF-8: each character
// in Windows-1252 ('?' for those it cannot hold), and a line feed not preceded by a carriage
// return turned into carriage return and line feed. Ends at the first zero byte.
#pragma once

#include <string>

std::string ClipboardTextFromUtf8(const std::string& utf8);
