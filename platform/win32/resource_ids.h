// The numbers of the programs' resources, for the resource files and the code that loads them.
#pragma once

// The program's icon: the first icon resource, the one Explorer shows for the .exe.
#define GLYPHORAMA_ICON 1
